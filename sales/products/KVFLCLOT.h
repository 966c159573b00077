#pragma once

#include "sales/products/KVDLCLOT.h"
#include "sales/ui/DialogoPesquisa.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TComboDlg;
class TDbGrid;
class TMappedComboBox;
class TOptionalDateEdit;
class TkvSplitter;

// "Pesquisa lote": the batch of a grade cell for a DAV item, answered at once when one active batch matches, else
// chosen in the dialog by supplier, purchase invoice, number and validity, with each batch's balances.
class TfrmAchaLot : public TDialogoPesquisa {
public:
    explicit TfrmAchaLot(QWidget* pParent = nullptr);
    ~TfrmAchaLot() override;

    // True with the outputs filled when a batch was found or chosen; false with every argument emptied and
    // PerAba 0.
    bool PesquisaLote(std::string& CodFil, std::string& Sequen, std::string& FilFor, std::string& CodFor,
                      std::string& NomFor, std::string& UltNom, std::string& FilMat, std::string& CodMat,
                      std::string& NumLot, std::string& CodCor, std::string& CodTam, std::string& FlgPon,
                      double& PerAba, bool SempreAbre);
    // Whether "Trazer lotes inativos" may be ticked (the DAV screen leaves it off).
    void PermiteLotesInativos(bool pPermite) { permiteInativos_ = pPermite; }

    void FormShow();
    void FormClose();
    void btPesquisarClick();
    void btOKClick();
    void LimpaFiltros();
    void CarregaIni();
    void SalvaIni();
    void cdRefProExit();
    void cdRefProCustomDlg();
    void edCodForExit();
    void edCodForCustomDlg();
    void AtualizaSelecao();

    TdmAchaLot& dm;
    QWidget* pnFiltros;
    TkvSplitter* spFiltros;
    QTabWidget* pcFiltros;
    QCheckBox *ckCompra, *ckFornecedor, *ckRefPro, *ckNumLot, *ckValidade, *ck_SomenteSaldoPositivo, *ck_LotesInativos;
    QLineEdit *edSerie, *edSubSerie, *edNumNota, *edNomFor, *edUltNom, *edNumLot;
    TMappedComboBox* cbFilFor;
    TComboDlg *edCodFor, *cdRefPro;
    QLabel *lbDesmat, *lbEspmat, *lbNomdiv, *lbNomsub;
    TOptionalDateEdit *edInicial, *edFinal;
    QComboBox* dbOrdenar;
    QPushButton *btPesquisar, *btOK;
    TDbGrid *gdLotes, *gdSaldo;

    // The selection: the current row of the batch list.
    struct TSelecao {
        std::string CODFIL, SEQUEN, FILFOR, CODFOR, NOMFOR, ULTNOMFOR, REFPRO, NUMLOT, FLGPON;
        double PERABA = 0;
    } Selecao;

protected:
    void showEvent(QShowEvent* pEvento) override;
    void done(int pResultado) override;

private:
    TFiltroLote Filtro() const;
    bool SelecaoValida() const;
    void Grupo(QCheckBox* pCaixa, std::initializer_list<QWidget*> pCampos);
    void MarcaGrupo(QCheckBox* pCaixa, bool pMarcado);

    bool escolhido_ = false, sempreAbre_ = false, permiteInativos_ = false, suspenso_ = false;
};

TfrmAchaLot& frmAchaLot();
void RegistraJanelaAchaLot();
