#pragma once

#include "platform/rtl/Currency.h"
#include "sales/dialogs/KVDLCDXC.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;
class QWidget;
class TDbGrid;

// "Pesquisa Acordo Comercial": the customer agreements that apply to a DAV item; one is taken at once, several
// are offered in a list.
class TfrmAchaAcordoComercial : public QDialog {
public:
    explicit TfrmAchaAcordoComercial(QWidget* pParent = nullptr);

    // Results of BuscaAcordo.
    static constexpr int AcordoEscolhido = 1, Cancelado = 2, SemCliente = 3, SemAcordo = 5;

    // 1 an agreement was taken (the only one, or the one confirmed), 2 cancelled, 3 customer or sale value
    // missing, 5 none applies. The four outs are cleared first and filled only for 1. The cell codes are the
    // texts of the product cell.
    int BuscaAcordo(const std::string& FILCLI, const std::string& CODCLI, const std::string& REFPRO,
                    const std::string& DESMAT, const std::string& ESPMAT, Currency VLRVEN, const std::string& FILMAT,
                    const std::string& CODMAT, const std::string& CODCOR, const std::string& CODTAM,
                    const std::string& CLASS1, const std::string& CLASS2, const std::string& CLASS3,
                    const std::string& CLASS4, const std::string& FILVEN, const std::string& FILPGT,
                    const std::string& CODPGT, std::string& TIPACO, Currency& ACORDO, std::string& FILPGTAcordo,
                    std::string& CODPGTAcordo);

    void MontaSQLAcordo(const TFiltroAcordo& pFiltro);
    void AbreAcordos();
    void FormataAcordo();
    void btOkClick();
    void btCancelaClick();
    void gdDXCDblClick();

    QWidget* pnTop;
    QLineEdit *edReferencia, *edDescricao, *edEspecificacao;
    TDbGrid* gdDXC;
    QPushButton *btCancela, *btOk;

private:
    TdmAchaAcordoComercial& dm_;
};

TfrmAchaAcordoComercial& frmAchaAcordoComercial();
