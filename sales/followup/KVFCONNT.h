#pragma once

#include "sales/followup/KVDCONNT.h"

#include <QColor>
#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataSet;
class TDbEdit;
class TDbGrid;
class TDbMemo;
class TField;
class TGridCanvas;
class TMappedComboBox;
class TRecordViewPanel;
class QToolButton;
class TRBPopupMenu;
class TRBMenuItem;

// The maintenance of an issued document: finds it by its key (or through the search), shows the document with
// its customer, addresses, items, instalments, payments, history and context tabs.
class TFrmConNot : public QWidget {
public:
    explicit TFrmConNot(QWidget* pParent = nullptr);
    ~TFrmConNot() override;

    // The steps, callable without a user.
    // Showing: lists, series, tab states.
    void Prepara();
    // Loads the document of the key fields through the search; false when nothing was loaded.
    bool Carrega();
    // "&Busca" and F4: the key emptied, then the search with its last filters.
    void Busca();
    // Rebuilds and opens the item list for the kit mode.
    void ExibeItens();
    // Back to the empty screen.
    void Reinicia();
    // "O&K" and F12: the checks, then the document, entries, extra sellers and items written in one transaction.
    // True when written (the screen is then empty); a failed check or write keeps the document and its edits.
    bool Grava();
    // The second copy of the saved document in the report window (built-in layout or the chosen template).
    void ImprimeSegundaVia();
    // The print mode: print after saving, items by product name.
    bool ImprimeAposGravar() const { return imprimeAposGravar_; }
    bool Alfabetica() const { return alfabetica_; }
    // The lines of the items whose IPI legal-framework code does not fit their IPI situation, each after CR LF.
    static std::string IncompatibilidadesIPI(TDataSet& pItens);
    // The customer of the key (the search when the key finds none, or with both empty); a new one re-points the
    // three address pairs to its first address.
    void AlteraCliente(std::string pFilial, std::string pCodigo);
    // An address picked in one of the three lists.
    void EscolheEndereco(QComboBox* pLista);
    // The seller lists closed: "Vendedor:" FILVEN/CODVEN, "Vendedor Principal:" FILVDP/CODVDP.
    void EscolheVendedor(TMappedComboBox* pLista);
    // The indicator's commission percentage left: CMSIND = percentage × VLRLIQ / 100.
    void AlteraComissaoIndicador(double pPercentual);
    // "Não exportar documento deste cliente" ticked or unticked.
    void MarcaDocumentoConsumidor(bool pMarcado);
    // The CEST list of the current item: dropped down, the codes of its NCM; closed, every code again, and the
    // chosen one into the item unless it is inactive.
    void CestDropDown();
    void CestCloseUp();
    // The item lists follow the current item; the seller, IPI framework and CEST cells writable by the same rules.
    void AtualizaItemAtual();
    // While "O&K" is enabled: the editable item cells in the info colour (the CEST in the window colour when the
    // item has an NCM), the rest in the button face.
    QColor CorItem(TDataSet& pItens, TField& pCampo) const;
    // The codes of the lists' columns drawn as their texts.
    void TextoDominioItem(TGridCanvas& pTela, TField& pCampo);
    // "Vendedores": "Inclui", "Exclui" and the seller chosen for the current row.
    void IncluiVendedor();
    void ExcluiVendedor();
    void EscolheVendedorExtra();
    // The item seller list closed: the current item's FILVDD, CODVDD.
    void EscolheVendedorItem();
    // The indicator of the key typed (the search with both empty); "Indicador não existe!" when none is chosen.
    void AlteraIndicador(std::string pFilial, std::string pCodigo);
    // The type list of the entries closed: the current entry's TIPCCC.
    void EscolheTipoLancamento();
    // "Financeiro": the document's financial postings.
    void Financeiro();
    // A double click on the instalments: the cheque that paid the current one.
    void DetalhesCheque();
    // Which entry columns may be corrected, for the current entry (load, instalment and entry row changes).
    void AplicaRegraLancamentos();
    // "&Desfaz": asks when something changed.
    void Desfaz();
    // The kit mode chosen in "Produtos Kit"; a pending edit is asked about first.
    void MudaModoKit(TModoKit pModo);
    TModoKit ModoKit() const { return modoKit_; }
    // Something in the document, its entries or its items waits to be saved.
    bool HaAlteracoes() const;
    bool Carregada() const;
    void EdECFExit();

    TDmConsultaNota& Dm() { return dm_; }

    TMappedComboBox* Edfilial;
    QLineEdit *EdECF, *Ednota;
    QComboBox* cb_Serie;
    QLabel *lb_Devolucao, *lb_Estorno;
    QCheckBox* CB_IMPRIM;
    QPushButton *btnFinanceiro, *btBusca, *btDesfaz, *btOk;
    // The drop-down of "O&K": "Salva", "Salva e Imprime" › "Padrão" / "Alfabética" and the second-copy templates.
    QToolButton* btMenu;
    TRBPopupMenu* Menu;
    TDbDataSet qr_CFG;
    QRadioButton *rbItens, *rbHeaders, *rbImpresso;
    QTabWidget* PageControl1;
    QWidget *tsDados, *tsItens, *tsDocEletronico, *tsObservacoes, *tsParcelas, *tsPersonalizado, *tsAlteracoes,
        *tsAutorizacoes, *tsOperacoes, *tsVendedores, *tsVendasFaturadas, *tsCarta;
    TDbGrid *gd_Itens, *gd_Parcelas, *gd_Cheques, *gd_Lanca, *gd_Log, *gd_Aut, *gd_Ope, *gd_Vendedores,
        *gd_VendasFaturadas, *gd_Carta;
    QWidget* pnPagamento;
    QTabWidget* pcPagamento;
    QWidget *tsCheques, *tsContaCorrente;
    TRecordViewPanel* pnPersonalizado;
    TDbMemo *DBOBSERV, *DBOBSFIS;
    TMappedComboBox *Edfilcli, *DBFLGNFE;
    QLineEdit *Maskcli, *edNomCli, *edUltNom, *edPlaca, *edKm;
    QPushButton* btCliente;
    QComboBox *cbEndEnt, *cbEndCob, *cbEndFat;
    TMappedComboBox *cb_apeven, *cb_vdd_principal, *DBCODCTR;
    QDoubleSpinBox* DBCMSIND;
    QCheckBox* ck_docnfp;
    TDbEdit* ed_docnfp;
    TMappedComboBox *DBCODCES, *DBCODENQ, *DBUSUVDD, *DBCHAVE_VEN, *ed_IndFil, *cbTipCCC;
    // The domain texts of the items' SITIPI and TRAIMP (never shown themselves).
    TMappedComboBox *DBSITIPI, *DBTRAIMP;
    QLineEdit *cd_Indicador, *edNomInd;
    QPushButton *btIndicador, *btIncluiVendedor, *btExcluiVendedor;

protected:
    void closeEvent(QCloseEvent* pEvento) override;
    void showEvent(QShowEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;

private:
    void CarregaDocumento();
    void MostraVazio();
    // The document's address pair in one list; the list stays as it is when the document names no address.
    void PreparaEndereco(QComboBox* pLista, TDbDataSet& pQuery, const char* pFilial, const char* pNumero);
    void AdicionaNotaRelacionada();
    void HabilitaCliente(bool pHabilita);
    void MostraPagamento();
    void AplicaParcela();
    void MostraCampos();
    bool PodeFechar();
    bool VerificaGravacao();
    bool VerificaComissoes(bool& pReabre);
    bool VerificaLancamentos();
    // What the permissions and the document's model let the user change (load step 12).
    void HabilitaEditaveis();
    void DesabilitaEditaveis();
    TDbEdit* Campo(const char* pCampo) const;

    TDmConsultaNota& dm_;
    TModoKit modoKit_ = mkItens;
    bool multiplosVendedores_ = false;
    bool possuiStatusP_ = false;
    bool carregando_ = false;
    std::vector<TDbEdit*> campos_;
    std::string clienteLido_; // FILCLI + CODCLI as loaded
    bool cestFiltrado_ = false;
    bool imprimeAposGravar_ = false; // set on by every show
    bool alfabetica_ = false;
    std::string modeloEscolhido_; // path of the template chosen from the menu
    std::string textoExtenso_;    // the net value in words of the print in preparation
};

void RegistraJanelaConNot();
