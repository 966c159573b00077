#pragma once

#include "sales/dialogs/kvddatpro.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class TOptionalDateEdit;

// "Data Promessa": the date a customer promises to pay an open installment, kept in the customer's charge
// calls with the installment linked to one of them.
class TFrmDatPro : public QDialog {
public:
    // Runs on pConexao, or on the main window's DBGeral when null.
    explicit TFrmDatPro(TDbConnection* pConexao = nullptr, QWidget* pParent = nullptr);

    // Captions of the group "Documento" and the values shown beside them.
    QLabel *lb_Codfil, *lb_Identificacao, *lb_Parcela, *lb_DatVen, *lb_VLRPAR;
    QLabel *edCodfil, *edIdentificacao, *edParcela, *edDatVen, *edVlrPar;
    TOptionalDateEdit* dt_datapromessa;
    QPushButton *btcancelar, *bt_Ok;
    TdmDataPromessa dm;

    // Reloads the opener's installment list after a change.
    std::function<void()> RecarregaParcelas;

    // Shows the installment of the sale and the dialog, modally.
    int InformaDataPromessa(const std::string& pCodFil, const std::string& pSequen, const std::string& pNumPar,
                            const std::string& pSubPar);
    void bt_OkClick();
    void btcancelarClick();
    void done(int pResultado) override;

private:
    TPromessa promessa_;
};
