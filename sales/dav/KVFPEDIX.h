#pragma once

#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/GridCell.h"
#include "sales/dav/CadeiaCalculo.h"
#include "sales/dav/CalculoPlano.h"
#include "sales/dav/DocumentoPedix.h"
#include "sales/dav/RetratoPedido.h"
#include "sales/dav/TelaPedix.h"
#include "sales/dialogs/KVFSUGPRO.h"
#include "sales/foundation/KVUItensVendidos.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/shell/Sessao.h"
#include "shared/enums/KVUEnumeradores.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QDateEdit;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TDataSet;
class TFormularioRelatorio;
class TImpostos;
class TComboDlg;
class TDbEdit;
class TDbGrid;
class TField;
class TLookupComboBox;
class TMappedComboBox;
class TDbMappedComboBox;
class TRBMenuItem;
class TRBPopupMenu;
class TDbDataSet;
class TSequence;
class TdmPedix;
enum class TRegraAutorizacao;

// The DAV screen: the window on which a salesperson builds a DAV, a DAV-OS or a pre-sale over the DAV data
// module. The rules are the document's (the save is TGravacaoPedix; the pricing is the document's member Precos);
// the screen keeps its widgets, handlers and drawing. It is the document of its DAV (TDocumentoPedix) on the screen's
// data module, and answers the document's rules itself (pages, fields, message boxes, the authorisation
// dialog) unless UsaTela gives another.
class TfrmPedix : public QWidget, public TTelaPedixPreferencias, public TTelaPedix, public TDocumentoPedix {
public:
    explicit TfrmPedix(QWidget* pParent = nullptr);
    ~TfrmPedix() override;

    // The window's answers to the document's rules.
    void MostraPagina(TPaginaPedix pPagina) override;
    void Foca(TCampoPedix pCampo) override;
    int Pergunta(const std::string& pTexto, const std::string& pTitulo, TTipoMensagem pTipo) override;
    void Informa(const std::string& pTexto, const std::string& pTitulo, TTipoMensagem pTipo) override;
    TRespostaAutorizacao PedeAutorizacao(const TPedidoAutorizacao& pPedido) override;
    bool AutorizaPermissao(int pPermissao) override;
    TLinhasAutorizacao LinhasAutorizacao() override;
    TDbConnection& ConexaoAutorizacao() override;
    void UltimoAutorizador(std::string& pFilial, std::string& pCodigo) override;
    void LimpaRestricaoAutorizacao() override;
    std::string DescricaoPeriodoEntrega(const std::string& pPeriodo) override;
    std::string NomeFilialReserva(const std::string& pFilRes) override;
    bool ConfereObservacoes() override;
    bool MostraSugestaoProdutos(int pModo) override;
    // The document's copy of the fields the save reads (TipoEscolhido, QuantidadeTotalDigitada…), taken at every
    // change of those fields (while LigaDocumento(true) holds), before every save and before the freight.
    void SincronizaDocumento();
    void LigaDocumento(bool pLigar);
    void MostraTabelaPreco(const std::string& pDescricao) override;
    void MostraTotalServicos(double pTotal) override;
    std::string Titulo() override;
    void LimpaVeiculo() override;
    void HabilitaCamposPlano(bool pPlanoConsumidor, bool pFaturado, bool pEspecial) override;
    void HabilitaSegundoVencimento(bool pHabilita) override;
    void MostraNumeroPedido(const std::string& pNumero) override;
    void MostraNovoPedido() override;
    void MostraFarmacia(bool pVisivel) override;
    void ListaTabelasPreco() override;
    void SelecionaColunaItens(const std::string& pCampo) override;
    void HabilitaCancelaServico(bool pHabilita) override;
    void MostraRodapeServicos() override;

    // The datasets whose error events the start-up binds.
    std::vector<TDataSet*> DataSets();

    // Life cycle.
    void FormCreate();
    void FormShow();
    // True when the window may close.
    bool FormCloseQuery();
    void FormClose();
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(char32_t& Key);
    void HabilitaDados(bool pEditando, bool pSomenteLeitura);
    void Banner(const std::string& pFigura);
    void meObsExit();
    void meObsOrcExit();
    void btZoomClick() {}

    // Preferences and item columns.
    void AplicaConfiguracao() override;
    void HabilitaColunas() override;
    void ConfigPosicao(const std::string& pItem) override;
    bool Visivel() const override { return isVisible(); }

    // Small operations.
    void UpdateFooterItem();
    void lc_EstoqueCloseUp(bool pModificado);
    void ch_AltSitClick();
    void btnObservacaoClick();
    // The observation text of a grade reference, as the observation window shows it.
    std::string ObservacaoProduto(const std::string& pRefPro);
    void ExisteComanda(const std::string& CodFil, const std::string& TipPed, const std::string& NumBlo,
                       std::string& NumPed);

    // Header routines the start calls on every opening.
    void HabilitaCor(bool pOcioso);
    // True when the save menu offers a DAV, a DAV-OS or a pre-sale.
    bool HabilitaOpcoesMenuSalvar(bool pNovo);
    bool MostraInformacoesOS();
    void LocalizaDescricaoPlano(const std::string& pPlano, std::string& pDescricao);
    void HabilitaFarmacia(bool pVisivel);

    // Customer of the DAV (its change is the document's AtualizaParceiro).
    // The simplified sales history; its own area opens it.
    virtual void MostraHistorico(const std::string& pFilAtu, const std::string& pFilCli, const std::string& pCodCli);
    // The typed name, phone and e-mail of the consumer-sale customer.
    void VerificaVendaConsumidor() override;
    // What the customer's change draws: the save button, the customer, price-table, plan and referrer boxes, the
    // debt and exempt-entity label, the payment-kind box, the address boxes and their region captions.
    bool GravacaoLiberada() override;
    void MostraParceiro(const std::string& pFilCli, const std::string& pCodCli) override;
    void MostraTabelasPreco(const std::vector<std::string>& pDescricoes) override;
    void LimpaPlano() override;
    void MostraNomeIndicador(const std::string& pNome) override;
    void MostraIndicador(const std::string& pFilGui, const std::string& pCodGui) override;
    void MostraDivida(bool pDevedor) override;
    void MostraEntidadeIsenta(bool pIsenta) override;
    void HabilitaTipoPagamento(bool pHabilita) override;
    void MostraEndereco(TCampoPedix pCampo, TDataSet* pLista, int pIndice, bool pRecarrega) override;
    void HabilitaEnderecos(bool pHabilita) override;
    void MostraRegioesEndereco(bool pMostra) override;
    // What the copy asks: the code field's exit on the item (as the copy button's), the customer field's exit, the
    // items grid's insertion.
    bool EntraCodigoCopiado() override;
    void ConfirmaClienteCopiado() override;
    void PermiteNovosItens() override;

    // Addresses of the DAV (the document's DoMudouCliente and the boxes' exits).
    // Refreshes the three addresses after a customer change.
    void DoVerificaEndereco();

    // Header fields.
    void ConfirmaGui(const std::string& FilGui, const std::string& CodGui);
    void ConfirmaTra(const std::string& FilTra, const std::string& CodTra);
    void ConfirmaPlacaTra(const std::string& FilTra, const std::string& CodTra, const std::string& Placa);
    // The stored row version of an item; -1 when the item is not stored.
    int ObtemSignatItem(const std::string& CodFil, const std::string& NumPed, int NumIte, const std::string& TipPed);
    bool SignatItemAlterado(const std::string& CodFil, const std::string& NumPed, int Signat, int NumIte,
                            const std::string& TipPed);
    // The base reference of a product; empty when there is none.
    void ObterProdutoPelaChave(const std::string& FILMAT, const std::string& CODMAT, std::string& REFBAS);
    // Reads BASE_ICMSPROPRIO_MARJ of the DAV's branch into MajorarBaseICMSProprioPart.
    void LeParametroBaseIcmsProprio();
    void HabilitaEdicaoFrete() override;

    // Operations of the pricing, tax, DAV-OS and items areas the header calls.
    // The taxes (CalculaImpostos, AtualizaImpostosDestino) are the document's.
    virtual void InsereEquipamento(const std::string& pCodigo, bool pLimpa);
    virtual void PreencheObservacoesItens();

    // Least forms of the pricing and saving operations the start needs.
    void CarregaComboTipped();
    std::string pegaImagem(const std::string& pFilMat, const std::string& pCodMat);
    void UpdateFooterParcelas();
    void SaldoEstoque();
    void CarregaObservacaoPadrao();
    void GravaObservacaoPadrao();
    void LeProdutoPadraoTinta();

    // Operations of other areas with their arguments.
    virtual void InterpretaCodigoDigitado(const std::string& pTexto, std::string& pCodigo, std::string& pQuantidade);
    // The grid-cell search: true when closed with OK, the lists then holding the chosen references and quantities.
    virtual bool SelecionaItensGrade(TStringList& pProdutos, TStringList& pQuantidades, const std::string& pNumLot,
                                     const std::string& pFilPgt, const std::string& pCodPgt, int pCodPre,
                                     const std::string& pFilPre, const std::string& pFilRes,
                                     const std::string& pQuantidade);
    // The document's item fill with the screen's fields taken in first.
    bool AtualizaGridItens(const std::string& pCodigo, const std::string& pFilMat, const std::string& pCodMat,
                           int pCodCor, int pCodTam, const std::string& pFilPre, const std::string& pCodPre,
                           double pQuantidade, bool pTinta, double pValorTinta, double pPesoBrutoTinta,
                           double pPesoLiquidoTinta, const std::string& pDesMatTinta, const std::string& pEspMatTinta,
                           const std::string& pFilTin, const std::string& pSeqTin, const std::string& pNumLot,
                           const std::string& pFilIli, const std::string& pSeqIli, const std::string& pNumIli) override;
    // The typed DAV's write with the delivery panel's state taken into the document, and its pass over the items
    // with the items grid's field event kept away; the document's rewrite of every item likewise.
    void GravaDavPreVenda(const std::string& pChamador) override;
    void GravaItensDigitados(bool pTransacaoPropria) override;
    void GravaItens() override;
    // The stored print lock (ORCIMP) of the header's DAV; untouched while the header is closed.
    void VerificaEstadoImp(std::string& pEstado);
    // Product suggestions: the blinking of the suggestion button (stopped, it is unmarked), and the suggestion
    // dialog over this screen, made on first use and kept.
    void PiscaBotaoSugestao(bool pPisca) override;
    TfrmSugPro& frmSugPro();
    // True when the memo's text fits the series' limits.
    virtual bool CheckTamanhoObs(QPlainTextEdit* pMemo);

    // Handlers and routines of the other areas of the screen.
    virtual void BtnNovoClick();
    virtual void BtnDesfazClick();
    virtual void EditCodigoExit();
    // Start, load, numbering and undo of a DAV. The sender matters for the comanda field (start) and the
    // items grid (undo without a question). LePedido is false only when a new DAV could not be started.
    void BtnNovoClick(QObject* Sender);
    void BtnDesfazClick(QObject* Sender);
    void EditCodigoExit(QObject* Sender);
    virtual bool LePedido(bool pNovo);
    // The customer restriction check of a new DAV: true with the accepted customer.
    virtual bool VerificacaoRestricoes(std::string& FilCli, std::string& CodCli);
    virtual void FicharioChange();
    virtual void cb_FilCliEnter();
    virtual void cb_FilCliCloseUp();
    virtual void cbTipOrcCloseUp();
    virtual void cdEquipamentoCustomDlg();
    virtual void DBFILGUIExit();
    virtual void DBCODGUIExit();
    virtual void DBCODGUICustomDlg();
    virtual void CB_SERIEExit();
    virtual void rbEnviarClick();
    virtual void rbNaoEnviarClick();
    // Digits and backspace only; any other key is dropped with a beep.
    virtual void DBDOCNFPKeyPress(char32_t& Key);
    virtual void DBCHVENDCloseUp();
    virtual void DBNUMVOLKeyPress(char32_t& Key);
    virtual void PopupMenuPrincipalPopup();
    virtual void DBPLACATExit();
    virtual void DBPLACATCustomDlg();
    virtual void btnBuscaClick();
    virtual void btnCopiaClick();
    virtual void ed_CodigoCustomDlg();
    virtual void ed_CodigoExit();
    virtual void cb_PesDescricaoExit();
    virtual void gd_ItemCellChanged();
    virtual void gd_ItemCalcCellColors(TField& Field, TCellStyle& Estilo, bool Highlight, TGridDrawState State);
    virtual void gd_ItemDrawDataCell(TGridCanvas& Canvas, TField& Field, TGridDrawState State);
    virtual void gd_ItemExit();
    virtual void BtnCancelaClick();
    virtual void bt_DelSrvClick();
    virtual void gd_ItemRowChanged();
    virtual void gd_ItemColEnter();
    virtual void cb_PesDescricaoEnter();
    virtual void ed_CodigoKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void edReferenciaExit();
    virtual void BtnInserirClick();
    virtual void BtnHistoricoClick();
    virtual void BtnRefClick();
    virtual void BtnSugProClick();
    virtual void db_NUMLOTCustomDlg();
    virtual void FormKeyUp(int Key, Qt::KeyboardModifiers Shift);
    virtual void cb_CodCliEnter();
    virtual void cb_CodCliExit();
    virtual void cb_CodCliCustomDlg();
    virtual void ed_PlacasExit();
    virtual void btnBuscaHistoricoVendaSimplificadoClick();
    // The partner search without a key (F4, F5).
    virtual void ConfirmaParceiro() { ConfirmaParceiro("", ""); }
    virtual void ConfirmaParceiro(const std::string& FilCli, const std::string& CodCli);
    virtual void cb_EndDestinoCloseUp();
    virtual void cb_EndCobrancaCloseUp();
    virtual void cb_EndFaturaCloseUp();
    virtual void dbCODCRMCustomDlg();
    virtual void dbNUMRCTCustomDlg();
    virtual void gd_ItemColExit();
    virtual void cbTipPgtCloseUp();
    virtual void cbTipPgtExit();
    virtual void cdEquipamentoExit();
    virtual void edHorCobKeyPress(char32_t& Key);
    virtual void bt_ReplicarClick();
    // Clears AllowChange to keep the items page.
    virtual void FicharioChanging(bool& AllowChange);
    virtual void FichaItensExit();
    virtual void FormActivate();
    virtual void cb_TabPreCloseUp();
    virtual void BtnLucClick();
    virtual void btPlanoClick();
    virtual void cb_PlanoCloseUp(bool Modified);
    virtual void cb_PlanoKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void ed_EntradaExit();
    virtual void ed_VezesExit();
    virtual void ed_SaldoExit();
    // The end of the three exits above: when the field changed, pParcelas rebuilds the installments and splits
    // the discount as the exit does; then the grand total.
    void CamposPlanoAceitos(bool pMudou, const std::function<void()>& pParcelas);
    void ed_PriParChange() override;
    virtual void ed_PriParExit();
    virtual void ed_SegParExit();
    void ed_FreteExit() override;
    virtual void ed_DescontoExit();
    virtual void ed_DescontoPerExit();
    virtual void ed_AcrescimoExit();
    virtual void ed_AcrescimoPerExit();
    virtual void gd_ParcelasFieldChanged(TField& Field);
    virtual void lc_ambienteCloseUp();
    virtual void bt_InsSrvClick();
    virtual void tsObsVendaShow();
    virtual void atObsOrcShow();
    virtual void cbTecnicoChange();
    virtual void dbDESFONCustomDlg();
    virtual void cb_TransporDropDown();
    virtual void cb_TransporCloseUp();
    // The delivery group shows the header's type, forecast and televendas mark; a typed forecast goes back to it.
    void MostraEntrega();
    void ed_EntregaChange();
    virtual void cb_IorTipentDropDown();
    virtual void cb_IorTipentCloseUp();
    virtual void cb_IorTipentExit();
    virtual void ck_TelevendasClick();
    virtual void btAlteraEntregaClick();
    virtual void TmrPiscaTimer();
    virtual void DBCODVEICloseUp();
    virtual void DBCODVEIExit();
    virtual void DBCODVEIKeyUp();
    virtual void DBFILTRAExit();
    virtual void DBCODTRACustomDlg();
    virtual void DBCODTRAExit();
    virtual void re_ObservMenuSaveAndExitClick();
    virtual void bt_frete_explicacaoClick();
    virtual void ck_FreteManualClick();
    // Totals of the DAV: the totals shown after the document's item sums and grand total; the plan recalculation,
    // the chain (ExecutaCadeia, ExecutaParte) and the taxes are the document's.
    void CalculeTotal(const std::string& Referencia, bool& Repetida) override;
    using TDocumentoPedix::CalculeTotal;
    void TotalGeralPedido() override;
    using TDocumentoPedix::CalculaImpostos;
    // Plan header fields and payment means.
    // Item pricing and tint operations the plan routines call.
    // The item's own pricing is the document's (AtualizaPreco with its cell and table).
    using TDocumentoPedix::AtualizaPreco;
    // Operations of the services area the pricing calls.
    // Installments: the rebuild of the rows (the document's, with the grid's event away and the footer after it)
    // and their query.
    void GeraParcelas(bool pExecuta, bool pSomenteDatas, bool pSomenteValores, bool pAtualizaPlano) override;
    void AbreQueryParcelas();
    void IncluiParcela(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                       const std::string& pNumero, TDateTime pOriginal, TDateTime pVencimento, double pValor,
                       double pJuros) override;
    bool RefazParcela(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                      const std::string& pNumero, TDateTime pOriginal, TDateTime pVencimento, double pValor,
                      double pJuros) override;
    double TotalPedidoSemJuros();
    // The document's freight, with the screen's options and delivery type taken first.
    void CalculeFrete(bool pAplicaSaida = false, bool pPerguntaZerar = false) override;
    virtual void BloqueiaOrcamento();
    virtual void btnOkClick();
    virtual void MenuItemAlterarFormatoDavClick();
    virtual void BtnSelfColorClick();
    virtual void btnInserirTintaClick();
    virtual void btnDETKITClick();
    virtual void cb_PlanoBeforeDropDown();
    virtual void bt_SrvAdicionalClick();
    virtual void bt_ExcluirSrvAdicionalClick();
    virtual void gd_SrvAdicionaisRowChanged();
    virtual void gd_SrvAdicionaisCellChanged();
    virtual void gd_SrvAdicionaisFieldChanged(TField& Field);
    virtual void gd_SrvAdicionaisCalcCellColors(TField& Field, TCellStyle& Estilo, bool Highlight,
                                                TGridDrawState State);
    virtual void gd_SrvAdicionaisDrawDataCell(TGridCanvas& Canvas, TField& Field, TGridDrawState State);
    virtual void VerificaEstadoImp();
    // Stock checks (the lot check on a change of quantity or lot is the document's): the balance panel's query.
    void CalcEstoque(TDbDataSet& Query, TDbGrid& Grid, const std::string& REFPRO);
    // The pre-save checks over the screen's fields as they stand.
    void CheckPedido() override;
    // One entry of the key table: key, modifiers matched exactly, condition and action, in the table's order.
    struct TTecla {
        int Key;
        Qt::KeyboardModifiers Shift;
        const char* Nome;
        bool (TfrmPedix::*Condicao)();
        void (TfrmPedix::*Acao)();
        // The key is set to 0 once the entry ran.
        bool Consome = true;
    };
    static const std::vector<TTecla>& TabelaTeclas();
    // The items grid's designed column lines.
    static const std::vector<std::string>& ColunasGradeItens();
    // The entry a key selects now; null when none does.
    const TTecla* EntradaTecla(int Key, Qt::KeyboardModifiers Shift);

    // The DAV as it is now becomes the stored one (RetratoGravado).
    void RetratoConcluido();

    // The window's painting, frozen while a DAV is read.
    void CongelaPintura(bool pCongela);

    // Header discount and surcharge, separation status, the boxes the direct header update reads; costs, margins
    // and agreements.
    bool PossuiItensEmAberto(const std::string& NumPed, const std::string& TipPed, const std::string& CodFil);
    // The discount, surcharge, installments' total and freight boxes as they show their values.
    TValoresCamposOrc ValoresCamposOrc() override;
    void UpdateFooterSrvAdicionais();
    // The commercial agreement of the customer for an item: the dialog's result (1 found) with the kind, the
    // value and the agreement's plan.
    struct TAcordoEscolhido {
        int Resultado = 0;
        std::string Tipo;
        double Valor = 0;
        std::string FilPgt, CodPgt;
    };
    int BuscaAcordoComercial(const std::string& FilCli, const std::string& CodCli, const std::string& RefPro,
                             const std::string& DesMat, const std::string& EspMat, double VlrEnt,
                             const std::string& FilMat, const std::string& CodMat, const std::string& CodCor,
                             const std::string& CodTam, const std::string& Class1, const std::string& Class2,
                             const std::string& Class3, const std::string& Class4, const std::string& CodFil,
                             const std::string& FilPgt, const std::string& CodPgt, std::string& Tipo, double& Valor,
                             std::string& FilPgtAcordo, std::string& CodPgtAcordo) override;
    // What differs between the four exits of the header discount and surcharge boxes.
    struct TSaidaDesconto;
    void SaidaDescontoAcrescimo(const TSaidaDesconto& pSaida);
    // The steps of an exit: the entry checked and its rate (false when the exit ends there), the limits, the
    // plan of the entry and its acceptance, the signed fields afterwards.
    struct TEntradaDesconto;
    bool ConfereEntradaDesconto(TEntradaDesconto& pEntrada);
    bool DescontoDentroDosLimites(TEntradaDesconto& pEntrada);
    bool PlanoDoDesconto(TEntradaDesconto& pEntrada);
    void PlanoDoDescontoAceito(TEntradaDesconto& pEntrada);
    void AcertaCamposDesconto(TEntradaDesconto& pEntrada, bool pMantem);
    void CriaDescontos();
    // Product code entry and the items grid's events.
    // What ConfirmaGra answers: the search returned a choice; after an unexpected error the row being entered
    // is already removed, and no caller removes another.
    struct TRespostaConfirmaGra {
        bool Escolha = false, ItemRemovido = false;
        explicit operator bool() const { return Escolha; }
    };
    virtual TRespostaConfirmaGra ConfirmaGra(const std::string& pCodigo, double pQuantidade);
    // The exit of the code cell; Sender absent, a code or description combo, the reference field, btnCopia or
    // the suggestion dialog's OK button.
    virtual void ed_CodigoExit(QObject* Sender);
    // The steps of the code exit: the product or lot the code names, the wholesale lines, the row filled.
    struct TCodigoDigitado;
    bool ProdutoDoCodigo(TCodigoDigitado& pDigitado);
    bool ProdutoDoLote(TCodigoDigitado& pDigitado);
    void ItensDeAtacado(TCodigoDigitado& pDigitado);
    bool ProdutoNaLinha(const TCodigoDigitado& pDigitado, const std::string& pCodigo, const std::string& pNumLot,
                        bool pTinta);
    void ProdutoNaoEncontrado();
    // Removes the item row being entered (a new row is dropped, a posted one deleted); its item number and
    // position go back to the counters when they were the last ones given. False when there was no row.
    bool RemoveItemEntrada(int pNumIte);
    // One rule of the items grid's cell colours, in the order they run; a later rule overrides an earlier one.
    // A rule answers the number of the rule to run next (0 ends the run).
    struct TRegraCorItem {
        int Numero;
        int (*Aplica)(TfrmPedix& Tela, TDataSet& Item, TField& Campo, TCellStyle& Estilo);
    };
    static const std::vector<TRegraCorItem>& RegrasCorItem();
    // The picture of a state, promotion or gift-item cell; -1 leaves the cell empty.
    int FiguraCelulaItem(TDataSet& Item, const std::string& Campo);
    // Operations of the product-search, stock, tint, delivery and item-removal areas the entry and the grid
    // call. The finder answers 1 with a chosen grid cell (the code becomes its reference).
    virtual int LocalizaProduto(std::string& pCodigo, std::string& pFigura, bool pMostraNaoEncontrado, bool pTinta,
                                const std::string& pCodPgt, const std::string& pFilPgt, int pCodPre,
                                const std::string& pFilPre, const std::string& pFilRes, double pQuantidade,
                                std::string& pLoteFilRes, std::string& pLoteCodFor, std::string& pLoteFilFor,
                                std::string& pNumLot);
    virtual bool LocalizaReferencia(const std::string& pCodigo);
    // The wholesale typing dialog: false for nothing; else lines "reference;quantity;" or one empty line.
    virtual bool DigitaItensAtacado(std::string& pCodigo, std::string& pFigura, bool pTinta, const std::string& pCodPgt,
                                    const std::string& pFilPgt, int pCodPre, const std::string& pFilPre,
                                    const std::string& pFilRes, double pQuantidade, TStringList& pLinhas);
    // Product dialogs: what they read of this screen (the phonetic field's text, the kit-items list), handed
    // over while the screen exists.
    void LigaValoresProdutos(bool pLiga);
    // The product search of the products area: true with the chosen product's keys.
    virtual bool PesquisaProduto(std::string& pFilMat, std::string& pCodMat);
    // 0 cancel, 1 cancel (the item has goods separation), 2 delete.
    virtual int ModoRemocaoItem();
    virtual void RemoveItensTinta(const TStringList& pItens, const TRetChecaTinta& pTinta);
    virtual void DoCancelaItem();
    // The other items of the tint the cancelled item belongs to, each cancelled with pCancela, and the tint.
    void CancelaItensDaTinta(const TRetChecaTinta& pTinta, const TStringList& pItensTinta,
                             const std::function<void()>& pCancela);
    virtual void DoExcluiItem();

    // Freight and delivery types of the DAV and its items.
    // With per-item delivery, a material item to be delivered has no weight.
    bool PossuiItensSemPeso();
    // The header's policy is by region and an item to be delivered has no weight: the warning, and true.
    bool RecusaRegiaoSemPeso();
    // The freight-field handling; the field's exit passes the field, code passes no sender.
    void ed_FreteExit(QObject* Sender);
    // Sets the current item's stock location from the type chosen in pCombo, when the branch has all seven.
    void VerificaComboEstoque(TMappedComboBox& pCombo);
    // The branch's location columns per delivery type, into dmPedix().qrGeral.
    void ConsultaDescricaoEstoque();
    void AplicaEstoqueItem(int CODMUL);
    // The web-store and bonus locks (with their warnings), and the permission to change to type 6.
    bool TipoEntregaBloqueado();
    bool PermiteTipoEntrega(TMappedComboBox& pCombo, const std::string& pTipoAtual);
    // The combos' type list, with pFiltro as condition; the chosen type is kept.
    void CarregaTiposCombo(TMappedComboBox& pCombo, const std::string& pFiltro);
    // Events of the freight, vehicle and delivery-type controls.
    void CriaFreteEntrega();

    // Tint formulas and manufacturings: the links of a manufacturing's rows to the DAV's items, their removal and
    // quantity, the lines of the two tint searches and the cached rows of the manufacturings of formula items.
    // One line of the manufacturing search: the manufacturing's key, the product, its price and quantity, the
    // colourant's NUMITE (0 on the base line) and the price table.
    struct TRegSelfColor {
        std::string CODFIL, ID, REFPRO, FILPRE, CODPRE;
        double PRECOV = 0, Quantidade = 0;
        int NUMITE = 0;
    };
    // Reads a fixed-column line (positions 1-3, 4-13, 14-33, 34-51, 52-69, 70-72, 73-77, 78-82); a number that
    // does not read raises.
    static TRegSelfColor LeLinhaSelfColor(const std::string& pLinha);
    // The text before the first ";" of pLinha, removed with the ";"; without one, the whole rest.
    static std::string ProximoCampo(std::string& pLinha);
    // The two searches the buttons show: true with a choice.
    virtual bool SelecionaFabricacoesSelfColor(TStringList& pLinhas, const std::string& pFilial);
    virtual bool SelecionaTintas(TStringList& pReferencias, TStringList& pLinhas, TEnumTintometrico& pSistema,
                                 const std::string& pQuantidade, const std::string& pFilPre,
                                 const std::string& pCodPre);
    // The refusals of a search on the current item row (shown, true when refused); pEcommerce refuses a web-store
    // DAV.
    bool RecusaBuscaItem(bool pEcommerce);
    // The warning of the current item's stock at its reserving branch; empty when it suffices or is not checked.
    std::string FaltaEstoqueItem();

    // Tint dispensing queue: the hand-over of a saved DAV's tints to the tint web application.
    // Sends the DAV (branch, number) to the queue of tint system 1 or 2 when the origin is "O", with retries and
    // the dialog of the sending; a failure is shown to the user, never returned.
    void EnviaFilaDispensa(const std::string& CodFil, const std::string& NumPed, unsigned char Sistema,
                           const std::string& Origem);
    // The wait between two tries: a local event loop that keeps the dialogs painted and takes no input.
    virtual void AguardaNovaTentativa(int pMilissegundos);

    // Conclusion of the DAV: the save sequence, the save command with its modes, the print-only path and the
    // remote approval after a save. The save mode (0 to 16) is OpcaoSalvar, kept across DAVs; the print kind
    // (0 none, 1 print, 2 pre-sale print) and the personalised report file (modes 10 to 14) are set anew by
    // every btnOkClick.
    void GravaOrcamento();
    // 39. to 46.: the screen's work after the save's commit (remote approval, tint queue, print, screen state).
    void DepoisDaGravacao(const TResultadoGravacao& pGravado);
    // The save command of a menu item or of a report entry under one; null is the OK button (F12).
    void btnOkClick(TRBMenuItem* Sender);
    // The print-only path; pEdicaoFormato comes from the format editing of the print.
    void SomenteImpressao(bool pEdicaoFormato);
    // Prints the DAV in the format of the save mode.
    virtual void ImprimeOrcamento(bool pEdicaoFormato);
    // The remote approval window for the DAV, with the screen disabled while it is shown.
    virtual void AbreAutorizacaoRemota(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed);
    // The lost-sale dialog of the DAV; true when it was closed with OK.
    bool MostraVendasPerdidas() override;

    // Item changes: the removal of items, the item services, the reference entry and the lot choice (the field rules
    // of the items grid are the document's).
    bool UnicoItem();
    bool PossuiSeparacao();
    bool PossuiServicoAdicionalGravado();
    void LimpaLote();
    // The lot choice of db_NUMLOTCustomDlg for its sender: the lot control, the items grid or none.
    void EscolheLote(QObject* Sender);
    // The rich-text editor of the item observation.
    void AbreObservacaoItem() override;
    // The window's answers to the items' field rules (KVFPEDIX_Alteracoes.cpp).
    void EscolheLoteItem(bool pCampoLote) override;
    void EventoItens(bool pLigado) override;
    void ItemComQuantidade() override;
    void MostraItem() override;
    // Plan suggestions, service dialogs and the item note editor.
    // The plan-suggestion dialog's view of this screen: its datasets and CalculeTotaisPlano.
    std::unique_ptr<class TDavSugestao> DavSugestao();
    // The item note editor (caption "Observação do Item") over the rich text box re_Observ, made on first use.
    void CriaEditorObservacaoItem();
    // The DAV search of the search and copy buttons; false without a choice.
    virtual bool EscolheDav(std::string& CodFil, std::string& TipPed, std::string& NumPed);
    // The last valid day of a prescription: its date plus the configured MAXDIAREC days.
    TDateTime DataMaximaReceita(const std::string& Fil, const std::string& Seq);
    // The gift-list search of the gift-list button; false without a choice. The window's other answers to the
    // gift-list entry (KVFPEDIX_Tela.cpp).
    bool SelecionaItensListaPresente(TStringList& Lista) override;
    void LiberaFoco() override;
    void EscolheLoteNovoItem() override;
    void LimpaReferencia() override;
    // Operations of the additional-services and DAV-OS areas.
    virtual void ReadOnlyTIPPGT(const std::string& TipPgt, const std::string& FlgEst);
    // The typed entry of the reference field: quantity, value, discount and code; true when it ends with a code.
    virtual bool InterpretaCodigoDigitado(const std::string& pTexto, std::string& Quantidade, std::string& Valor,
                                          std::string& Desconto, std::string& Codigo);
    // Additional services of the DAV.
    void ConfiguraGradeServicos();
    void HabilitaCancelaSrvAdicional();
    // Every service cancelled: never written ones removed, the others kept counted as cancelled.
    // Adds the services of the suggestion list (17 fields separated by ";" a text) to the current item.
    // The suggestion dialog for a product and quantity: true when the product has linked services; the
    // services the seller chose go into pLista (empty when none was confirmed).
    bool SugestaoServicosAdicionais(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODTAM,
                                    const std::string& CODCOR, const std::string& QTDITE,
                                    std::vector<std::string>& pLista) override;
    // The observation of the current service in a multi-line dialog; written back when confirmed.
    void EditaObservacaoServico();

    // DAV printing: the report of the save mode over the print copy of the items.
    // The report, its preview and the print lock afterwards, for a printing save mode (ImprimeOrcamento).
    void ImprimeRelatorio(int pModo, bool pEdicaoFormato);
    // A memory copy of the source's data fields and rows, sorted by pIndice, owned by the screen (TabelaVirtual)
    // until the print ends; the source is left on its first row.
    // pSoVivos leaves out the cancelled items
    TDataSet& CopiaParaTabelaVirtual(TDataSet& pOrigem, const std::string& pIndice, bool pSoVivos = false);
    // The payment suggestion dialog, shown modally before the preview of a quote or an order sale.
    virtual void MostraSugestaoPagamento();
    // The phonetic description field's text, as the product dialogs read it.
    std::string TextoFonetico() const;
    // The items grid takes new rows again (an entry of the suggestion dialog).
    void PermiteInserirItens();
    // The screen's state as the last operations left it: the code entry's result (1 when it produced an item),
    // the lot and its supplier the product finder handed over, the detached exit of the code cell, the deadline
    // of the delivery type (ChecaPrevisao), the state picture, the blinking of the suggestion button, the formula
    // lines of the last formula item, and the print's source of the items, its memory copy and its report form (set
    // only while a print runs).
    int ResultadoDaEntrada() const { return ResultadoEntrada; }
    const std::string& LoteDaEntrada() const { return LoteEntregue; }
    const std::string& FornecedorDoLote() const { return LoteCodigoFornecedor; }
    bool SaidaDoCodigoDesligada() const { return SaidaCodigoDesligada; }
    bool EntregaComPrazo() const { return TipoComPrazo; }
    int FiguraDoEstado() const { return FiguraEstado; }
    bool SugestaoPiscando() const { return PiscaSugestao; }
    bool FormulaComLinhas() const { return LinhasFormula; }
    TDataSet* ItensDaImpressao() const { return ds_ImpItem; }
    const TDataSet* CopiaDaImpressao() const { return TabelaVirtual.get(); }
    const TFormularioRelatorio* RelatorioDaImpressao() const { return FormularioImpressao.get(); }

protected:
    // What a derived screen sets: the code entry's result (an override of ed_CodigoExit gives it), the hand-over
    // of the next HabilitaDados to the partner screen, and how the observation window is shown (unset, it runs
    // modally).
    void DefineResultadoEntrada(int pResultado) { ResultadoEntrada = pResultado; }
    void DefineRepassando(bool pRepassando) { Repassando = pRepassando; }
    void DefineObservacaoMostrada(std::function<void(QDialog&)> pMostra) { ObservacaoMostrada = std::move(pMostra); }
    void showEvent(QShowEvent* pEvento) override;
    void closeEvent(QCloseEvent* pEvento) override;
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override;
    // The control that has the focus within the window.
    virtual QWidget* Foco() const;

private:
    // The lines a wholesale grid gave, confirmed as items.
    void ConfirmaLinhasAtacado(const TStringList& linhas, const std::string& referencia);
    // The steps of ConfirmaGra.
    void IniciaLinhaEntrada(int& numIteEntrada);
    void ConfirmaGraAtacado(const std::string& filMat, const std::string& codMat, const std::string& filPre,
                            const std::string& codPre, const std::string& tipEnt);
    void ConfirmaGraCelulas(const TStringList& produtos, const TStringList& quantidades, const std::string& filPre,
                            const std::string& codPre, const std::string& numLot, int& numIteEntrada);
    // The screen's components by area, in the order they are made (which is the focus order).
    void CriaComponentes();
    void CriaTopo(QVBoxLayout* raiz);
    void CriaBarraTopo(QVBoxLayout* raiz);
    void CriaPaginas(QVBoxLayout* raiz);
    void CriaPaginaItens();
    void CriaServicosItem(QGridLayout* itens);
    void CriaPainelFarmacia(QGridLayout* itens);
    void CriaPainelItem(QGridLayout* itens);
    void CriaBannerItem(QGridLayout* itens);
    void CriaPaginaGeral();
    void CriaClienteGeral(QGridLayout* geral);
    void CriaValoresGeral(QGridLayout* geral);
    void CriaObservacoesGeral(QGridLayout* geral);
    void CriaPaginaParcelas();
    void CriaPaginaOutros();
    void CriaPaginasAdicionais();
    void LigaComponentes();
    // The start and load of a DAV: their components and the steps of LePedido.
    void CriaInicio();
    void LigaSaidaCodigo();
    void TitulosColunasPlano();
    bool IniciaNovoPedido(const std::string& FilPre, const std::string& CodPre) override;
    void MostraDataInclusao();
    void CancelaPedidoAbandonado(const std::string& pCodFil, const std::string& pTipPed, const std::string& pNumPed);
    // False when the price-table question was cancelled; Falha holds the message of a failed load.
    bool CarregaPedido(const std::string& NumPed, std::string& FilPre, std::string& CodPre, std::string& Falha);
    bool AbreCabecalhoCarregado(const std::string& NumPed, std::string& FilPre, std::string& CodPre);
    void PreparaTelaCarregada();
    bool FiltraTabelasEPlanos(std::string& FilPre, std::string& CodPre);
    void MostraDocumentoNfp();
    bool PodeAbrirPedido(bool existe, std::string& Falha);
    bool ConfereTabelaCarregada(const std::string& flgest, bool categorias);
    void AbreClienteETabela(std::string& FilPre, std::string& CodPre);
    void SeparaSinaisCarregados(const std::string& flgest);
    void AbreAlteracoesEServicos();
    void ConfereTabelaPedido(std::string& FilPre, std::string& CodPre);
    void TabelaDoPedidoNaSessao();
    void FimLePedido(const std::string& pFalha);
    void AbreComplementosLidos();
    void MostraFalhaLeitura(const std::string& pFalha);
    void MostraPedidoLido();
    void HabilitaPedidoLido(bool faturado);
    void MostraAdiantamento();
    void BloqueiaPedidoLido();
    void ConfereImpressaoEPlanoLido();
    void LiberaClienteEMenus(bool faturado);
    QObject* saidaCodigo_ = nullptr;
    bool lendo_ = false;

    // The plan drop-down's columns and events, and the suggestion button's blinking.
    void CriaPlano();
    // Payment fields: the three edits bound to the header with their exits, the guard before a tab change and
    // the screen's activation.
    void LigaPagamento();
    // The drop-down on the plan, its list refreshed when the plan list changed.
    void MostraPlano(const std::string& pPlano) override;
    // The header's own components and their events.
    void CriaCabecalho();
    void CriaClienteEGuiaOutros();
    void CriaEnderecosCabecalho();
    void LigaRotulosCliente();
    // The customer controls written into the header and read back from it.
    void ClienteParaCabecalho();
    void CabecalhoParaCliente();
    // The address box of a kind.
    TLookupComboBox* CaixaEndereco(TCampoPedix pCampo);
    // Column lists, cell editors and events of the grids.
    void DesenhaGrades();
    void DesligaGrades();
    // The header's focus routines, switched off with the grids' events before the widgets go.
    QObject* FocoCabecalho = nullptr;
    void DefineTituloColuna(const std::string& pCampo, const std::string& pTitulo);
    void CriaSalvar();
    bool ItensVazio();
    bool ItensAberto();
    bool PaginaItensAtiva();
    void F3();
    void F4Referencia();
    void F5Cliente();
    void FechaJanela();
    void DropDownSalvar();
    bool FocoEmTeclaEsc();
    bool ItemPendente();
    QAction* ItemMenu(const char* pNome) const;
    bool MenuMarcado(const char* pNome) const override;

    // Conditions of the key table.
    bool PodeSalvarMenu();
    bool Sempre() { return true; }
    bool PodeRef();
    bool PodeHistorico();
    bool PodePlano();
    bool PodeCopia();
    bool PodeBusca();
    bool F4Grade();
    bool F4Cliente();
    bool F4Referencia_();
    bool PodeF5();
    bool PodeLista();
    bool PodeSugestao();
    bool PodeNovo();
    bool PodeObservacao();
    bool PodeOk();
    bool EscFecha();
    bool EscDesfaz();
    bool SetaSuspende();
    void SuspendeSetas();
    bool F5Consome();
    void Nada() {}

    // The items grid's field event while EventoItens keeps it away, and how deep.
    std::function<void(TDbGrid&, TField&)> eventoItens_;
    int eventoItensDesligado_ = 0;
    // The last numbers of the items grid footer and their texts: a number formatted again only when it changed.
    struct TNumeroRodape {
        std::uint64_t Bits = 0;
        std::string Texto;
        bool Lido = false;
    };
    std::array<TNumeroRodape, 3> numerosRodapeItem_;
    TNumeroRodape numeroRodapeParcelas_;
    // A footer number with thousands separators and two decimals, formatted again only when it changed.
    static const std::string& NumeroRodape(TNumeroRodape& pLembrado, double pValor);
    // A footer text of the grid written again only when it changed (each write repaints the footer).
    static void EscreveRodape(TDbGrid& pGrade, const std::string& pColuna, const std::string& pTexto);
    std::map<std::string, TRBMenuItem*> itensSalvar_;
    bool mostrado_ = false;
    bool areaLigada_ = false; // activation followed through the main window's area

    // The screen's state and components.
    // Shows the observation window; unset, it runs modally.
    std::function<void(QDialog&)> ObservacaoMostrada;
    // Blinks the product-suggestion button while it runs.
    QTimer* TmrPisca = nullptr;
    // The suggestion dialog over this screen (frmSugPro) and its view of the screen.
    std::unique_ptr<TTelaSugestaoProdutos> telaSugestao_;
    std::unique_ptr<TfrmSugPro> frmSugPro_;
    // The state picture.
    int FiguraEstado = -1;
    QCheckBox* ck_FreteManual = nullptr;
    // Screen state.
    std::string TextoCaption = "DAV/Pré-Venda";
    // The stored DAV as opened or last concluded, for the undo of what the typing wrote.
    TRetratoPedido RetratoGravado;
    bool SuspendeImagem = false;
    std::string UltimaImagem;
    QWidget* MemoriaF3 = nullptr;
    bool Repassando = false;
    // Components.
    TMappedComboBox *EditFilial, *cbTipOrc, *cb_Transpor, *cb_Financeira, *DBFILGUI, *cb_FilCli, *cb_Filres, *DBFILTRA,
        *cbTecnico, *cb_IorTipent, *cbSitTar, *DBCODVEI, *DBCODFRE, *db_SUBTRI, *cb_PERENT;
    QComboBox *cb_TabPre, *CB_SERIE;
    TLookupComboBox *cb_PesDescricao, *lc_Estoque, *lc_ambiente, *cb_Plano;
    // Editors of the items grid's cells: code, equipment, doctor, prescription, lot and phonetic description.
    TComboDlg *ed_Codigo, *cdEquipamento, *dbCODCRM, *dbNUMRCT, *db_NUMLOT, *dbDESFON;
    TMappedComboBox* cbTipPgt;
    TDbMappedComboBox* dbPeriod2;
    QLineEdit *edHorCob, *edHorPre;
    QLineEdit *EditCodigo, *edNumBlo, *edReferencia, *cb_CodCli, *ed_Placas, *ed_KmAtu, *ed_Frete, *ed_Adiantamento,
        *ed_Entrada, *ed_Vezes, *ed_Saldo, *ed_PriPar, *ed_SegPar, *ed_Desconto, *ed_Acrescimo, *ed_Desconto2,
        *ed_Acrescimo2, *DBDOCNFP, *DBPED_EM, *dbQTDITE, *dbAPLICA, *dbREPETE, *DBTOTQTDITE, *DBCODGUI, *DBCODTRA,
        *DBPLACAT;
    QLabel *FlagPed, *lbComanda, *lbTotal, *lb_Produto, *IMGPRO, *lb_spc, *lbNFP, *lb_Transpor, *lb_Financeira,
        *lb_HorarioEntrega, *Label120, *DBText2, *Label121, *DBText3, *qtdItems, *lbTotalItens;
    QToolButton *btnBusca, *BtnNovo, *BtnDesfaz, *btnCopia, *btnBuscaHistoricoVendaSimplificado, *btnOk, *BtnInserir,
        *bt_MarcarTodos, *bt_DesmarcarTodos, *bt_InverteSelecao, *bt_Replicar, *BtnCancela, *BtnHistorico, *BtnRef,
        *BtnSugPro, *BtnSelfColor, *BtnLuc, *btnObservacao, *btPlano, *btAlteraEntrega, *bt_SrvAdicional, *btnDETKIT,
        *btnInserirTinta, *btnInserirItemListaPresente, *bt_InsSrv, *bt_DelSrv, *bt_frete_explicacao;
    TRBPopupMenu* PopupMenuPrincipal;
    QTabWidget *Fichario, *pgEndereco, *pcObservacoes;
    QWidget *FichaItens, *ts_SrvAdicionais, *FichaDados, *FichaParcelas, *FichaOutros, *ts_Alteracoes, *FichaDestino,
        *FichaCobranca, *FichaFatura, *ts_Veiculo, *tsObsVenda, *atObsOrc, *tsObsCliente, *tsObsItens;
    TDbGrid *gd_Item, *gd_Servicos, *gd_Saldo, *gd_Parcelas, *gd_Alteracoes, *gd_SrvAdicionais;
    QFrame *pnlFarmacia, *pnItens, *pnImage, *pnRef, *pnReferencia, *pnEnt, *pnSaldo, *pn_Banner, *ShapeBanner,
        *sp_Servicos, *pn_Servicos, *Bevel2, *Bevel3;
    QGroupBox *grbCliente, *gbnfp, *gbServicos, *gb_Frete, *gb_Adiantamento, *gb_VendaP;
    QRadioButton *rbEnviar, *rbNaoEnviar;
    QDateEdit* ed_Entrega;
    QTimeEdit* dt_HORENT;
    QCheckBox *ck_Televendas, *ch_AltSit;
    QPlainTextEdit *meObs, *meObsOrc;
    // Header components: the consumer-sale customer, referrer and carrier names, addresses, item delivery
    // address, DAV-OS payment type, volumes and equipment.
    TDbEdit *DBNOMCLI, *DBDDDCLI, *DBTELCLI, *DB_EMAILC, *DBNUMVOL;
    QLineEdit *ed_NOMGUI, *ed_NOMTRA;
    TLookupComboBox *cb_EndDestino, *cb_EndCobranca, *cb_EndFatura, *DBCHVEND;
    QLabel *lblRegiaoTexto, *lblRegiao2Texto, *lblRegiao3Texto;
    std::map<std::string, TAcordoEscolhido> AcordosEscolhidos; // forgotten when a DAV is loaded or started
    // The rate boxes of the header discount and surcharge, and the box of the installments' total.
    QLineEdit *ed_DescontoPer = nullptr, *ed_DescontoPer2 = nullptr, *ed_AcrescimoPer = nullptr,
              *ed_AcrescimoPer2 = nullptr, *DBVLRTOTPAR = nullptr;
    // Entry result (1 when the last ed_CodigoExit produced an item); the code cell's exit is detached.
    int ResultadoEntrada = 0;
    bool SaidaCodigoDesligada = false;
    // The item note editor and its rich text box (CriaEditorObservacaoItem).
    QDialog* frmObservacaoItem = nullptr;
    class QTextEdit* re_Observ = nullptr;
    // Items periphery: the read-only summary of the items' observations on "12 - Observações dos Itens".
    QPlainTextEdit* re_ObservacoesItensGeral = nullptr;
    QToolButton* bt_ExcluirSrvAdicional = nullptr;
    // The data set of the items' print source; set only while a print runs.
    TDataSet* ds_ImpItem = nullptr;
    std::unique_ptr<TDataSet> TabelaVirtual;
    // The report form of the preview window being shown.
    std::unique_ptr<TFormularioRelatorio> FormularioImpressao;
    // The number field shows the number the last save gave; typing in it clears the mark.
    bool NumeroDaGravacao = false;
};

// Registers the DAV screen with the application's form registry.
void RegistraTelaPedix();
