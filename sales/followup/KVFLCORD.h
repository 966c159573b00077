#pragma once

#include "platform/data/TDataSet.h"
#include "sales/followup/KVDLCORD.h"
#include "sales/ui/DialogoPesquisa.h"

#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class TDbGrid;
class TField;
class TGridCanvas;
class TMappedComboBox;
class TOptionalDateEdit;

// The DAV search: looks an existing DAV up by branch, number, period, seller, customer, product, situation,
// approval and vehicle, shows its items and leaves the chosen one current in dmAchaOrd().qrDin_Pes.
class TfrmAchaOrd : public TDialogoPesquisa {
public:
    explicit TfrmAchaOrd(QWidget* pParent = nullptr);
    ~TfrmAchaOrd() override;

    // pTipos: the kind letters the caller may work with ("O,S,P,"; only the presence of each letter counts).
    // True when the dialog closed with OK; the chosen DAV is then the current row of qrDin_Pes.
    bool PesquisaDav(const std::string& pTipos);

    // The steps, callable without showing the dialog.
    // Keeps the allowed kinds and rebuilds the kind list from them: "DAV" O, "DAV-OS" S, "Pré-Venda" P, in this
    // order; exactly one kind is chosen and locked.
    void MontaTipos(const std::string& pTipos);
    // What showing the dialog does: caption, reason look-up, domain lists, vehicle setting, kind list and focus.
    void Prepara();
    // The kind closed up: the task group only for DAV-OS.
    void cb_OperacaoCloseUp();
    void chSituacaoClick();
    // "&Pesquisar" and F4: false when a check stopped it or nothing was found.
    bool Pesquisa();
    TCriteriosDav Criterios() const;
    // The items of the result's current row.
    void AtualizaItens();
    // "   O&K", F12, Enter on a grid and a double click on the result.
    void Confirma();
    // The product filter: the grade search with the reference (empty from the combo's button).
    bool ConfirmaGra(const std::string& pReferencia);
    // Leaving the product field runs the grade search with its reference; blank, it clears the descriptions.
    void cdprodutoExit();
    // The customer filter: the partner look-up of the typed key; the button searches with both empty.
    void cdclienteExit();
    void BuscaCliente();
    void chAprovClick();
    void cbAprovaCloseUp();
    void cbAprovaChange();
    void AtualizaMotivos();
    // The refresh every 10 seconds while "Em Aprovação" is chosen; otherwise it switches itself off.
    void Timer1Timer();
    // The situation pictures of both grids; false for other columns.
    bool DesenhaSituacao(TGridCanvas& pCanvas, TField& pCampo, bool pGradeItens);
    static int FiguraSituacao(const std::string& pCodigo, bool pBonus, bool pGradeItens);

    const std::string& TiposPermitidos() const { return tipos_; }
    bool UsaPlaca() const { return usaPlaca_; }

    QTabWidget* pcFiltros;
    QWidget *tsFiltros, *tsMaisFiltros;
    QCheckBox* chfilial;
    TMappedComboBox* cbFilial;
    QLineEdit *ed_NumBlo, *ed_NumRes;
    TOptionalDateEdit *dtde, *dtate;
    QCheckBox* chVendedor;
    TMappedComboBox* cbvendedor;
    QCheckBox* chCliente;
    TMappedComboBox* cbfilcli;
    QLineEdit *cdcliente, *ednome, *edsobrenome;
    QPushButton* btCliente;
    QCheckBox* ck_Operacao;
    TMappedComboBox* cb_Operacao;
    QGroupBox* gb_OS;
    QCheckBox* chSituacao;
    TMappedComboBox *cbFlgSit, *cbTipFlgSit;
    QCheckBox* chAprov;
    TMappedComboBox* cbAprova;
    TMappedComboBox* lcDescAprova;
    QCheckBox* ck_TipoEntrega;
    QCheckBox* chAprCli;
    TMappedComboBox* cbAprCli;
    QGroupBox* gb_Veiculo;
    QLineEdit *ed_Placas, *ed_Km;
    QCheckBox* ck_Situacao;
    TMappedComboBox* cb_Situacao;
    QCheckBox* chProduto;
    QLineEdit *cdproduto, *eddesmat, *edespmat;
    QPushButton* btProduto;
    QCheckBox* ckSituacaoItem;
    TMappedComboBox *CBExcetoSituacao, *CBSituacaoItem;
    QCheckBox* ck_ctr;
    TMappedComboBox* cb_ctr;
    QPushButton *btPesquisar, *btOK;
    TDbGrid *gdPedido, *gd_Itens;
    TMappedComboBox *DBAprCli, *DBFLGEST;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

public:
    void done(int pResultado) override;

private:
    void Habilita(QCheckBox* pCaixa, const std::vector<QWidget*>& pControles);
    void LimpaProduto();
    void LimpaCliente();
    // The partner look-up of the key (the full search when both are empty); its choice fills the filter.
    void PesquisaCliente(std::string pFilial, std::string pCodigo);
    void SaiDoControle();

    TdmAchaOrd& dm_;
    TDataLink link_;
    std::string tipos_;
    bool usaPlaca_ = true;
    bool ativo_ = false;
    // the grade key of the product filter
    std::string filmat_, codmat_, codcor_, codtam_;
};

// The application's instance (registered on first use when the start-up has not).
TfrmAchaOrd& frmAchaOrd();
void RegistraJanelaAchaOrd();
