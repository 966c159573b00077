#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/ui/TRecordView.h"

#include <functional>

class QLineEdit;
class TDbConnection;

// "Cadastro de Parceiros" in its read-only form: a customer chosen by branch and code, shown with each of its
// addresses (the navigator walks them).
class TfrmParceiro : public TRecordViewDialog {
public:
    // Reads on pConexao, or on the main window's DBGeral when null.
    explicit TfrmParceiro(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    QLineEdit* EditFilial;
    QLineEdit* EditCodigo;
    // The customer and its addresses, one row per address (the customer alone when it has none).
    TDbDataSet qrCliente;
    // Leaving the code field loads the customer; callers that set the code detach it meanwhile.
    std::function<void()> EditCodigoExit;

    // Loads the customer of EditFilial and EditCodigo into the screen.
    void LeCliente();
    // Sets branch and code with the exit handler detached, loads the customer and shows the window.
    void MostraCliente(const std::string& pFilial, const std::string& pCodigo);
};

// The one partner screen of the program, created on the first call as a window of the main window.
TfrmParceiro& frmParceiro();
// Null while no partner screen was created.
TfrmParceiro* frmParceiroExistente();
