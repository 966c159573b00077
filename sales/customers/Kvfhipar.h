#pragma once

#include "sales/customers/KVDHIPAR.h"

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimer;
class QToolButton;
class TChart;
class TDbGrid;
class TfcTreeNodeKORVEL;
class TfcTreeViewKORVEL;
class TMappedComboBox;
class TOptionalDateEdit;
class TRBMenuItem;
class TRBPopupMenu;
class TStringList;

// "Histórico de Parceiro": the events of one partner of the kinds, branch, period, product and states chosen,
// with their details, the financial summary, the chart and the debts. An MDI child; the steps run without the
// window being shown.
class TfrmHistParc : public QWidget {
public:
    explicit TfrmHistParc(QWidget* pParent = nullptr);
    ~TfrmHistParc() override;

    // Controls the customer form fills before it searches.
    TMappedComboBox* edParFil;
    QLineEdit* ComboParCod;
    TMappedComboBox* ComboEvento;
    void ComboParCodExit();
    void btPesquisarClick();

    QPushButton *btParceiro, *btProduto;
    QLineEdit *DBNOMPAR, *dbUltNom, *comboProduto, *DBDESMAT, *DBESPMAT;
    TMappedComboBox* edFilFil;
    QLabel* lb_spc;
    QCheckBox* CheckBoxPer;
    TOptionalDateEdit *DtInicial, *DtFinal;
    TMappedComboBox* DBComboOrd;
    TfcTreeViewKORVEL* Tree;
    QPushButton *bt_Contrair, *bt_Expandir, *bt_Desmarca, *bt_Marca;
    QToolButton *btImpressao, *btPesquisar, *btCadastro;
    QPushButton *bt_EnviaMail, *bt_AnexosMail, *bt_Cobranca;
    TRBPopupMenu* RBPopupMenu;
    QTabWidget *PageControl1, *PageControl2;
    QWidget *tsPrinc, *tsGrafico, *tsResumo, *pg_Dividas;
    TChart* DBChartBar;
    QWidget *pn_Eventos, *pn_Itens, *pn_Parcelas;
    QSplitter* ttSplitter;
    TDbGrid *grdEventos, *grdItens, *grdParcelas, *gd_Dividas;
    QTextEdit* DBMemoMSGEVE;
    QTimer* tmrEventos;
    // The bars of the mail and sale events: re-send, instalments tool bar with its attachments and promise parts.
    QWidget *pn_BtnEnviaMail, *pn_BtnEmail, *tb_BtnEmail, *tb_Cobranca;
    // The grids' pop-ups by event kind: the attachments on the instalments, the re-send on the items.
    QMenu *PopupParcelas, *PopupItens, *me_EnviaMail;

    // The event details.
    void grdEventosRowChanged();
    void tmrEventosTimer();
    void AtualizaDetalhes();
    void ExibeDetalhesEvento();
    void ConfiguraGradeDetalhe(TDbGrid* pGrade);
    void grdItensRowChanged();
    void grdParcelasRowChanged();
    void bt_CobrancaClick();
    void grdParcelasFieldChanged();
    const std::string& ParcelaAtual() const { return FParcela; }
    const std::string& SubParcelaAtual() const { return FSubParcela; }
    const std::string& SituacaoParcelaAtual() const { return FSituacaoParcela; }
    // A row change waits for the timer.
    bool DetalhesPendentes() const { return FDetalhesPendentes; }

    // The steps.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void SelecionaParceiro(const std::string& pFilial, const std::string& pCodigo);
    void ComboParCodCustomDlg();
    void CheckBoxPerClick();
    // Tab 1 to 4; false unloads it.
    void AtivaPagina(int pPagina, bool pCarrega);
    void PageControl2Change();
    bool VerificaPermissaoCliente();
    void btCadastroClick();
    void btImpressaoClick();
    void ttSplitterMoved();
    // The debts: the text at each search, the tab's loading with its total, the footer.
    void AbreDivida();
    void CarregaDividas();
    void gd_DividasUpdateFooter();
    // Queues the current mail event again with its attachments.
    void bt_EnviaMailClick();
    // The attachments of the current mail event unpacked: into a folder the user picks, or into the temporary
    // folder to be viewed (an executable is refused).
    void ime_SalvaAnexosClick(bool pVisualizar);
    void bt_AnexosMailClick();
    QMenu* me_AnexoMail;
    // The summary tab: 0 shows the page, 1 hides it.
    void AbreResumoFinanceiro(int pModo);
    void ExibeResumo(int pModo);
    // The value a caption of the summary shows, by the field's name ("RFC_VLRVEN", "MEDATR").
    std::string ValorResumo(const std::string& pCampo) const;
    QWidget* pnResumo;
    QTableWidget* grdIndicadores;
    double TotalDivida() const { return FTotalDivida; }
    // Step 1 to 5 of the closing; the screen's close runs them.
    void FormClose();

    // The state tree and the events.
    void MontaArvoreFiltros();
    void LimpaFiltros();
    void AdicionaGrupoFiltro(int pGrupo);
    void TreeEnter();
    void TreeToggleCheckbox(TfcTreeNodeKORVEL& pNo);
    void bt_ContrairClick();
    void bt_ExpandirClick();
    void bt_DesmarcaClick();
    void bt_MarcaClick();
    void ComboEventoCloseUp();
    void ComboEventoChange();
    void comboProdutoEnter();
    void comboProdutoExit();
    void comboProdutoCustomDlg();
    void comboProdutoChange();
    void SelecionaProduto(const std::string& pReferencia);
    // False when the query could not be opened (the message was shown).
    bool AbreEventos();
    // The tagged groups of the tree with their checked states.
    std::vector<TFiltroGrupo> FiltrosArvore() const;
    TFiltroHistorico Filtro() const;

    bool PaginaCarregada(int pPagina) const { return FPaginaCarregada.at(pPagina - 1); }
    bool ArvoreIdentificada() const { return FArvoreIdentificada; }
    const std::string& FilialParceiro() const { return FFilialParceiro; }
    const std::string& CodigoParceiro() const { return FCodigoParceiro; }
    // The geometry fields: top and height of pn_Eventos, pn_Itens and pn_Parcelas.
    const std::array<std::string, 6>& Geometria() const { return FGeometria; }
    // Attachment copies to delete at close.
    TStringList& ArquivosTemporarios();
    TRBMenuItem* ItemMenu(const std::string& pNome);
    TdmHistParc& Dm() { return dm; }
    std::vector<TDataSet*> DataSets() { return dm.DataSets(); }

    // The prints (Kvfhipar_Impressao.cpp). pModelo: the template file chosen in the menu, empty for the built-in
    // layout.
    void btImpComClick(const std::string& pModelo = "");
    void btImpVenClick(const std::string& pModelo = "");
    void MenuImpVenItePadraoClick(const std::string& pModelo = "");
    void btImpCadClick(const std::string& pModelo = "");
    void MenuEventosClick(const std::string& pModelo = "");
    void MenuResumoClick(const std::string& pModelo = "");
    void MenuImpDividasClick(const std::string& pModelo = "");
    void MenuGraficoClick();
    void RBPopupMenuRBEventItem(TRBMenuItem& pItem);
    // DimHistorico of the kind (0 purchases, 1 sales, 2 the registration record) for the screen's filter, opened.
    void MontaSQLImpressao(int pTipo);
    void ReportDimHistoricoAfterScroll();
    void AbreGrafico();
    // Whether the workstation has a default printer; tests replace it.
    static std::function<bool()>& ExisteImpressora();

protected:
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    void keyPressEvent(QKeyEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    // The print entries' "Padrão" sub-items and handlers.
    void ConfiguraMenuImpressao();
    // The state lists the sales and purchases prints filter on.
    TdmHistParc::TEstadosImpressao EstadosImpressao() const;
    // Steps 3 to 5 of a print: the contacts, the summary, the debts; false when the partner has no document.
    bool PreparaImpressao(bool pContatos);
    void MostraRelatorio(const std::string& pEntrada, const std::string& pModelo, const std::string& pRelatorio,
                         const std::string& pDesigner);
    void MontaTela();
    void MontaFiltros(QWidget* pPainel);
    void MontaResumo();
    void MontaMenuImpressao();
    void RegraProduto();
    std::string FilialTela() const;
    std::string SecaoIni() const;
    void LeIni();
    void GravaIni();
    void FechaEventos();
    void AposAbrirEventos();
    void AjustaColunasEventos();
    bool FocoEventos() const;
    bool FocoEventosOuItens() const;
    void MostraItens(bool pMostra);
    void MostraParcelas(bool pMostra);
    void MostraBarrasEvento();
    // The three checks of the promise date; false with the message shown.
    bool PromessaPermitida();
    void AbrePromessa();

    TdmHistParc& dm;
    TDbDataSet qr_CFG; // RBPATH of the print templates
    std::string FFilialParceiro, FCodigoParceiro;
    std::array<bool, 4> FPaginaCarregada{};
    bool FArvoreIdentificada = false;
    std::string FCodFilEvento, FChaveEvento;
    std::string FParcela, FSubParcela, FSituacaoParcela;
    double FTotalDivida = 0;
    std::unique_ptr<TStringList> FArquivosTemporarios;
    std::array<std::string, 6> FGeometria;
    std::string FProdutoAoEntrar;
    // The summary's values and captions by field name.
    std::map<std::string, QLabel*> FValoresResumo, FTitulosResumo;
    bool FMostrado = false;
    // A row change waits for the timer.
    bool FDetalhesPendentes = false;
    // The events grid's cells, for its double click.
    QWidget* FVisaoEventos = nullptr;
};

TfrmHistParc* frmHistParc();
void RegistraHistoricoParceiro();
