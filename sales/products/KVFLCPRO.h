#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/ui/DialogoPesquisa.h"

#include <string>

class QLineEdit;
class QPushButton;
class TDbConnection;
class TDbGrid;

// The product search ("Pesquisa produtos"): products of KV_PRO by a part of their name or basic reference;
// the chosen product's key goes back to the caller.
class TfrmAchaPro : public TDialogoPesquisa {
public:
    explicit TfrmAchaPro(QWidget* pParent = nullptr, TDbConnection* pConexao = nullptr);
    ~TfrmAchaPro() override;

    // Shows the search; true when a product was chosen, with its key in the arguments (untouched otherwise).
    bool PesquisaProduto(std::string& pFilMat, std::string& pCodMat);

    // F4 and "&Pesquisar": the products whose name or basic reference holds the typed text.
    void Pesquisa();
    // F12, Enter or a double click on the result: true when a product is chosen (the dialog then closes).
    bool Confirma();

    std::string FILMAT, CODMAT; // the chosen key

    QLineEdit* edPesquisa;
    QPushButton *btPesquisar, *btOk;
    TDbGrid* gd_Produto;
    TDbDataSet qrDin_Produto;
};
