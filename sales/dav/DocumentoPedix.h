#pragma once

#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"
#include "sales/dav/CadeiaCalculo.h"
#include "sales/dav/CalculoPlano.h"
#include "sales/dav/PrecosPedix.h"
#include "sales/dav/SolicitacoesAutorizacao.h"
#include "sales/dav/TelaPedix.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "shared/enums/KVUEnumeradores.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class TDataSet;
class TDbConnection;
class TDbDataSet;
class TField;
class TCalculadorFrete;
class TImpostos;
struct TValidacaoEstoqueRetorno;
class TdmPedix;

// What the save leaves for the screen's work after the commit: the DAV's key, the authorisation's answer (1 save,
// 3 given up) with the remote approval and the tint queue asked for, and whether only the delivery of an invoiced
// DAV was written.
struct TResultadoGravacao {
    std::string CodFil, TipPed, NumPed;
    int Resultado = 0;
    bool Remota = false, EnviaTintas = false, Faturado = false;
};

// A tint formula's price in a price table, with its raise to the minimum price, weights and texts.
struct TDadosTinta {
    std::string CODFIL, SEQUEN, DESMAT, ESPMAT;
    double PRECOV = 0, VLRDIF = 0, PESBRU = 0, PESLIQ = 0;
};

// The active tint manufacturing found for a DAV item.
struct TRetChecaTinta {
    bool Encontrou = false;
    std::string CODFIL, FLGORI, FILPED, NUMPED, TIPPED, FLGEST;
    int ID = 0, ITEPED = 0;
    // One line per item of the manufacturing: number, reference and description.
    std::string Produtos;
};

// The default tint product of the configuration.
struct TProdutoPadraoTinta {
    std::string FILMAT, CODMAT, CODCOR, CODTAM, REFPRO;
};

// The DAV apart from any window: the datasets it is built on, the rules that run over them and what answers
// those rules in a screen's place. The DAV screen is a document that answers itself; a test or another program
// gives a TTelaPedix of its own and, with a connection, a data module of its own.
class TDocumentoPedix {
public:
    // On the screen's data module.
    explicit TDocumentoPedix(TTelaPedix& pTela);
    // On a data module of its own over pConexao.
    TDocumentoPedix(TTelaPedix& pTela, TDbConnection& pConexao);
    virtual ~TDocumentoPedix();
    TDocumentoPedix(const TDocumentoPedix&) = delete;
    TDocumentoPedix& operator=(const TDocumentoPedix&) = delete;

    TdmPedix& Dados() { return *dados_; }
    // What answers the rules; null gives the document's own answerer back.
    TTelaPedix& Tela() { return tela_ ? *tela_ : padrao_; }
    void UsaTela(TTelaPedix* pTela) { tela_ = pTela; }

    // A field of the current row as text; empty without a row or without the field.
    static std::string Campo(TDataSet& pDados, const char* pCampo);

    // Checks of the save over the header: its items, customer, discount and surcharge; then the delivery date,
    // plan, first installment and the value limits.
    void ConfereCabecalhoPedido();
    void ConfereCamposObrigatoriosPedido();
    // The header's series fits the document kinds of the items' products (KV_PRO.TIPDOC): with a "C" item its
    // SERDOC is A or C (only A when an "F" item is there too), with an "F" item A or F, with an "A" item A, C or
    // F; without any kind, any series.
    bool PermiteSerie();

    // The DAV's trace line: the routine and its step.
    void EscreveLogPedido(const std::string& pNome, const std::string& pPasso);

    // The save (DocumentoPedix_Gravacao.cpp). The save sequence over the document's datasets, 1. to 38.: committed,
    // or rolled back before its error goes on (a TKorvelException is a refusal whose message the caller shows,
    // none when empty); the screen's work after the commit is the caller's.
    TResultadoGravacao GravaPedido();
    // The look-ups and writes of the save sequence.
    // Next row version of a KV_ORC or KV_IOR row.
    static int ProximoSignat(int Signat);
    // The eight-character stored form of a DAV number (screens show ten characters).
    static std::string FormataNumPed(const std::string& Texto);
    // True when the stored items of the DAV hold the default tint product (at pNumIte when above 0).
    bool PossuiItemTinta(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed, int pNumIte,
                         bool pSemCancelados);
    // The tint system of the DAV's active manufacturings; none without one.
    TEnumTintometrico ObtemSistemaTintometrico(const std::string& CodFil, const std::string& NumPed,
                                               const std::string& TipPed);
    bool ContaRdvPedido(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed);
    // Inside the caller's transaction.
    void CancelaEncomendaItem(const std::string& FilPed, const std::string& TipPed, const std::string& NumPed,
                              const std::string& NumIte);
    // The VAREJO kind of the price table; empty when either key is empty or the table is not found.
    void VerificaVarejo(const std::string& CodFil, const std::string& CodPre, std::string& Varejo);
    // Sale sequence number: the next one of the branch, inside the caller's transaction; its one-time
    // write into the header of a DAV created on the screen (clears NsuPendente).
    int ProximoNSU(const std::string& pFilial);
    void GravaNSU();
    // The plan (DocumentoPedix_PlanoPedido.cpp): the header's plan row, the plan list's or, for a plan the list
    // leaves out, its own row of KV_PLA (null when there is none); the sums of the installments.
    TDataSet* PlanoDoPedido();
    void SomaParcelas(TSomaParcelas& Somas);
    // No installment of the DAV falls due before today.
    bool ParcelasEmDia();
    // The items written again, each with its version, in the open transaction or one of their own (rolled back
    // on an error); the window keeps its grid's events away meanwhile.
    virtual void GravaItens();
    // One item's modify statement with its version; PersisteItem shows its own error (false, with the message in
    // pErro).
    bool PersisteItem(TDataSet& pItens, std::string* pErro = nullptr);
    // The detail rows pending written and read again.
    virtual void PersisteDetalheItem();
    // Writes the service rows pending in the cache: deleted, modified and inserted ones.
    void PersisteServicos();
    void GravaServicosItens() { PersisteServicos(); }
    // Every additional service of the DAV given up.
    virtual void CancelaTodosSrvAdicionais();
    // DAV-OS tasks at the conclusion, and the task of the current item appended to qr_Tarefas.
    void GeraTarefas();
    void InsereTarefa();
    // What the save reads of the screen's fields, kept by the screen: the kind chosen in the kind box, the total
    // quantity typed, a tele-sale, the price-table box shown and its text, the NFP document sent or not and the
    // document typed.
    std::string TipoEscolhido, QuantidadeTotalDigitada, TabelaPrecoMostrada, DocumentoNfp;
    bool Televendas = false, TabelaPrecoVisivel = false, EnviaNfp = false, NaoEnviaNfp = false;
    // The delivery kinds of the branch.
    std::unique_ptr<TTipoEntregaList> TiposEntrega;
    // The grade cells of the open items whose medication duration the checks ask, from the last check run.
    struct TCelulaProduto {
        std::string FILMAT, CODMAT, CODCOR, CODTAM;
    };
    std::vector<TCelulaProduto> ProdutosDuracao;

    // The DAV written while it is typed (DocumentoPedix_GravacaoParcial.cpp): the header when marked, new items once
    // (checked first), changed items, removed items and the additional services, in the open transaction or in one
    // of its own; errors come out as the business exception. Nothing on a printed or read-only DAV.
    virtual void GravaDavPreVenda(const std::string& pChamador);
    // Its pass over the item rows, with the items' controls off and back on the current item; the window keeps its
    // grid's field event away meanwhile.
    virtual void GravaItensDigitados(bool pTransacaoPropria);
    // A stored DAV saved as another type takes its rows along (before its header is written).
    void SegueTipoGravado();
    // Writing of the current item row of pItens (its modify statement is PersisteItem): its delete statement, its
    // supplier-purchase links deleted, the check of its required columns (shown in one box, the grid on the last
    // one missing).
    void ApagaItem(TDataSet& pItens);
    void ApagaEncomendaItem(TDataSet& pItens);
    bool TodosItensPreenchidos(TDataSet& pItens);
    // KV_CFG.TIPSUGPRO is 1: a new item opens its suggestions.
    bool SugestaoProdutosAtiva();
    // The suggestion button blinks (stopped, it is unmarked); the window blinks it.
    virtual void PiscaBotaoSugestao(bool pPisca);
    bool PiscaSugestao = false;
    // The delivery panel of the items page is hidden, as the window keeps it before each write: a new item without
    // a delivery kind takes the workstation's carrier.
    bool EntregaOculta = true;

    // Product suggestions (DocumentoPedix_Sugestoes.cpp): a product rule for a non-cancelled item of the DAV (that
    // item, when pNumIte > 0), and the suggestion dialog over the items, SugestaoIncluida when it added any.
    virtual bool ExisteSugestao(int pNumIte);
    virtual void SugereProdutos(int pNumIte);
    // The pre-save checks (DocumentoPedix_Verificacoes.cpp, DocumentoPedix_VerificacoesItens.cpp): a refusal raises
    // its message (a TKorvelException, empty for a silent stop), a rule that needs an authorisation queues its
    // request in the authorisation's rows (Tela().LinhasAutorizacao()). The run starts from the DAV's decided
    // requests, passes the header, then the items, then the closing rules.
    virtual void CheckPedido();
    virtual void CheckPedidoItens();
    virtual void CheckServicosAdicionais();
    virtual void CheckPedidoFechamento();
    void CheckRestricoesCredito(double pValor, bool pConsumidor);
    // The condition of the medication-duration query over pProdutos grade cells, as bound parameters.
    static std::string SqlProdutosDuracao(int pProdutos, bool pOracle);
    // The request and seller rows completed with the DAV's key just before they are written.
    virtual void ComplementaAutorizacao();
    virtual void ComplementaVendedores();
    // An item of the DAV (all at 0) is in a closed separation list, on the authorisation's connection.
    virtual bool ItemEmCargaFechada(const std::string& NumPed, const std::string& TipPed, const std::string& FilPed,
                                    int NumIte);
    // A request queued in the authorisation's rows; none on an invoiced or locked DAV nor for a key (kind|message)
    // of pAutorizacoes.
    void AdicionaErro(const std::string& pMensagem, const std::string& pFilMat, const std::string& pCodMat,
                      const std::string& pCodCor, const std::string& pCodTam, int pTipAut,
                      const TStringList& pAutorizacoes, double pTaxDes);
    // What the checks read: the plan's limits of entry and discount, the payment means of a plan (Modo: card
    // only, else money, credit or TEF only), the installments' average term, the customer's link restriction and
    // credit, the carrier's RNTC, the delivery forecast of a kind (TipoComPrazo when the kind has a term).
    // Percentual of Valor, at four decimals.
    static double CalculaPercentual(double Valor, double Percentual);
    bool CheckEntrada(double Valor);
    bool CheckDesconto(double Taxa);
    bool checaPagamento(const std::string& FILPGT, const std::string& CODPGT, bool Modo);
    double PrazoMedio();
    bool RestricaoCliente(const std::string& FilCli, const std::string& CodCli);
    double SaldoCliente(const std::string& NumDoc);
    bool LeRntcTransportadora(const std::string& FilCli, const std::string& CodCli);
    TDateTime ChecaPrevisao(const std::string& TIPENT, TDateTime Base);
    bool TipoComPrazo = false;
    // The current item's delivery date from its kind's forecast (DocumentoPedix_Frete.cpp): today's on a new DAV,
    // else the DAV's creation day's while that is not past; an item with a date, or whose kind has no term, keeps
    // its own.
    virtual void DefineDataEntregaItem();
    // Stock (DocumentoPedix_Estoque.cpp): the reservation branch of a delivery kind (the DAV's branch, or the
    // deposit's for a kind that leaves from it), the stock validation (Tipos: a sum of TTipoValidacaoEstoque; the
    // shortages queued as requests, the refused lots' text in Resultado.Mensagem) and whether a product kind
    // (TIPPRO) is material (1 and 2 are not).
    virtual std::string Obtem_FilRes(const std::string& pTipEnt);
    enum TTipoValidacaoEstoque { veItens = 1, veLotes = 2, veComponentes = 4 };
    virtual void ValidaEstoqueItens(const TStringList& Autorizacoes, int Tipos, TValidacaoEstoqueRetorno& Resultado);
    static bool Material(const std::string& pTipPro);
    // What the checks read of the screen's fields, kept by the screen: the vehicle plate typed, the delivery kind
    // box's value and whether the delivery panel is shown. The reprint of an invoiced DAV was asked already.
    std::string PlacaDigitada, TipoEntregaEscolhido;
    bool TipoEntregaVisivel = false, MarcaReimpressao = false;

    // The DAV's state the rules share.
    // The DAV's branch raises the base of its own ICMS (BASE_ICMSPROPRIO_MARJ).
    bool MajorarBaseICMSProprioPart = false;
    // Header state: the referrer, carrier and carrier plate last confirmed; the last vehicle plate examined;
    // the DAV has a tint item.
    std::string GuiConfirmado, TraConfirmada, PlacaConfirmada, UltimaPlaca;
    bool ImprimeTinta = false;
    // Saving state: the profitability view rewrites the items; an item awaits removal; the rows added by
    // the suggestions and the detail rows of the last GravaDavPreVenda.
    bool ModoRentabilidade = false, ItemAguardandoExclusao = false, SugestaoIncluida = false, DetalhesIncluidos = false;
    // Load state: validity refused; a loaded DAV may be copied; online-store DAV with payments; tints in the
    // dispensing queue; the customer of the restriction check; the comanda of a new pre-sale; the total at load.
    bool ValidadeRecusada = false, PedidoCopiavel = false, PedidoComRdv = false, TintasNaFila = false;
    std::string ClienteRestricaoFilial, ClienteRestricaoCodigo, ComandaNova;
    double ValorCarregado = 0;
    // Recalculation pending; the flexible-interest refusal was shown; result of the last reference test;
    // money total of the items footer.
    bool FPlanoPendente = false, FJurosFlexRecusado = false, ReferenciaRepetida = false;
    double FTotalRodape = 0;
    // Plan state: the header keeps its number of installments; the last plan calculation wrote its values.
    bool FMantemQtdParcelas = false, FTotaisPlanoOk = false;
    // The plan calculation is writing the header's installments and runs their change itself.
    bool FEscreveParcelasCabecalho = false;
    // Request keys (kind|message) of the DAV already decided, for one run; the card-plan and quote-only marks
    // and the customer's balance of the run, for the closing rules.
    TStringList AutorizacoesPedido;
    bool PlanoCartao = false, ItensApenasOrcamento = false;
    double SaldoAtualCliente = 0;
    // ORDITE of the item added without a quantity; empty when none waits.
    std::string ItemSemQuantidade;
    // The DAV may be edited, is only read, is new, came from the online store, is a bonus DAV.
    bool Editavel = false, SomenteLeitura = false, NovoPedido = false, PedidoEcommerce = false, PedidoBonus = false;
    // DAV printed, number pending, NSU pending, undo running.
    bool DavImpresso = false, NumeroPendente = false, NsuPendente = false, Desfazendo = false;
    // The DAV takes services; the delivery and separation switches; the wholesale typing.
    bool UsaServicos = false;
    std::string EnviarEntrega, SepararEntrega;
    std::string DigitacaoAtacado;
    // The load value, the items' quantity and total without discount, the save mode, the marks of the
    // suggestions, validity and plan.
    double ValorCarga = 0;
    double TotalQuantidade = 0, TotalSemDesconto = 0;
    int OpcaoSalvar = 0;
    bool MarcaSugestao = false, MarcaValidade = false, MarcaPlano = false;
    // Once-per-DAV question marks of the pricing and saving areas.
    bool PerguntouPlano = false, PerguntouEntrega = false;
    // Customer key when cb_CodCli was entered; the customer is an ICMS-exempt entity of the branch's state.
    std::string ChaveEntrada;
    bool EntidadeIsenta = false;
    // The DAV changed since it was read or saved.
    bool PedidoAlterado = false;
    // The print kind and the personalised report of the save.
    int TipoImpressao = 0;
    std::string CaminhoRelatorioPersonalizado;
    // Only the delivery of an invoiced DAV is changed (never set by the screen today); the reserve choice of
    // the last authorisation.
    bool ModoAlteracaoEntrega = false, ReservaEscolhida = false;
    // Set while a new price table reprices the items: a typed unit value then keeps the item's rate.
    bool TrocandoTabela = false;

    // Pricing (DocumentoPedix_Precos.cpp): the price object, the table in use, the default tint product and the
    // item's own price.
    TPrecosPedix Precos{*this};
    // The branch the DAV is typed in (the branch box's value, kept by the screen).
    std::string FilialPedido;
    // Prices are frozen on a web-store DAV and on a bonus DAV.
    bool PrecosCongelados() const { return PedidoEcommerce || PedidoBonus; }
    // The header's table while the table is checked, else the workstation's; the screen's when that is not a
    // valid table.
    void TabelaUtilizada(std::string& FilPre, std::string& CodPre);
    TProdutoPadraoTinta ProdutoPadraoTinta;
    // The reference is the default tint product's.
    bool EhReferenciaPadraoTinta(const std::string& REFPRO) const;
    // The grade cell is the configuration's default tint product.
    bool EhProdutoPadraoTinta(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                              const std::string& CODTAM) const;
    // The price of a tint formula in a price table.
    virtual TDadosTinta ConsultaPrecoTinta(const std::string& FILTIN, const std::string& SEQTIN,
                                           const std::string& FILPRE, const std::string& CODPRE);
    // The current item priced from its cell, table, plan, lot and tint (Precos.PrecoDoItem).
    virtual void AtualizaPreco(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                               const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                               const std::string& FILPGT, const std::string& CODPGT, const std::string& CODFIL,
                               double ValorItem, const std::string& Promocao, const std::string& FILLOT,
                               const std::string& SEQLOT, double DESIDE, double INDDES, bool AvisaLote,
                               const std::string& FILTIN, const std::string& SEQTIN, bool MantemValorTinta,
                               double Quantidade);
    // The current item's price against the plan's price rule; a message when it was put back.
    void VerificaPrecosOrcamento(std::string& Mensagem);
    // The table the table box shows taken as the DAV's and the workstation's; the items repriced in it when it
    // changed (pReprecifica: the box's own change or a restored table, taken alike).
    virtual void DoAlteraTabela(bool pReprecifica);
    // The version of the stored header read back into the header.
    void AtualizaSignatPedido();

    // Costs, margins and agreements (DocumentoPedix_Custos.cpp).
    // The saleable size of a package size and the factor between them; a size that is no package gives itself
    // and 1.
    void VerificaEmbalagem(const std::string& CodTam, std::string& CodSal, double& Fator);
    double VerificaCustoMedio(const std::string& Filial, const std::string& Tipo, const std::string& FilMat,
                              const std::string& CodMat, const std::string& CodCor, const std::string& CodTam);
    // Package costs of an item row, for its tax attributes.
    virtual void CalculaCustoEmbalagem(TDataSet& Item, const std::string& Filial, const std::string& FilMat,
                                       const std::string& CodMat, const std::string& CodCor, const std::string& CodTam,
                                       const std::string& FilPre, const std::string& CodPre);
    virtual void CopiaDadosPrecoItem(TDataSet& pItem, TDataSet& pPreco);
    virtual void CalculaMargemProjetada(TDataSet& pItem, TDataSet* pPreco);
    // The fixed and variable operating expenses of a product in a price table.
    virtual std::pair<double, double> ObtemDespesaOperacional(const std::string& FILPRE, const std::string& CODPRE,
                                                              const std::string& CLASS1, const std::string& CLASS2,
                                                              const std::string& CLASS3, const std::string& CLASS4,
                                                              const std::string& DEPART, const std::string& CODFIL);
    // The customer's commercial agreement of an item with a quantity, looked up through the screen: its rate, value
    // or fixed price into the item, the items' field rules for the field it changed, and its plan offered to a DAV
    // without one.
    virtual void AplicaAcordoComercial(TDataSet& pCabecalho, TDataSet& pItem);

    // Item values (DocumentoPedix_ValoresItem.cpp): the current item's calculated fields and its lot discount.
    virtual void CalculaCalcFields();
    void AplicaAbatimentoLote();

    // Plan values (DocumentoPedix_Plano.cpp): the current item under the two reference plans of the workstation.
    void CalculaPlan1Plan2();
    // The plan's recalculation, only while FPlanoPendente is set: the item totals, every row of the plan list, the
    // header's own plan and its installments; then the grand total, which also follows an error.
    virtual void CalculaPlano();
    // Payment-plan arithmetic: writes the plan's entry, installments, first due date and discount or surcharge
    // into the current row of Destino (in edit mode); an empty field name is not written. False when the
    // installment value would be negative: nothing is written then.
    bool CalculeTotaisPlano(TDataSet& Destino, bool Desconto, bool UsaPromocao, int PrazoIdeal, int ParcelasIdeal,
                            double PercEntrada, double PercDescAcr, bool JurosTotal, bool EntradaValor,
                            const std::string& CampoQtdParcelas, const std::string& CampoEntrada,
                            const std::string& CampoPrimeiroVencimento, const std::string& CampoValorParcela,
                            const std::string& CampoDescAcr, const std::string& CampoTaxa,
                            const std::string& CampoDesconto, const std::string& CampoAcrescimo,
                            const std::string& CampoServicos, bool Ideal, bool EntradaArredondada, bool CalculaTotais,
                            const TSomasPlano& Totais);
    // A field CalculeTotaisPlano writes: its name (empty for none) and the field found by it, null when not found
    // (then looked up by name where it is used, as the names do).
    struct TCampoPlano {
        std::string Nome;
        TField* Campo = nullptr;
    };
    struct TCamposPlano {
        TCampoPlano QtdParcelas, Entrada, PrimeiroVencimento, ValorParcela, DescAcr, Taxa, Desconto, Acrescimo, FilPgt,
            CodPgt;
    };
    // The fields of Destino by these names, found once for many rows of it.
    static TCamposPlano CamposPlano(TDataSet& Destino, const std::string& CampoQtdParcelas,
                                    const std::string& CampoEntrada, const std::string& CampoPrimeiroVencimento,
                                    const std::string& CampoValorParcela, const std::string& CampoDescAcr,
                                    const std::string& CampoTaxa, const std::string& CampoDesconto,
                                    const std::string& CampoAcrescimo);
    // The same with the fields already found.
    bool CalculeTotaisPlano(TDataSet& Destino, bool Desconto, bool UsaPromocao, int PrazoIdeal, int ParcelasIdeal,
                            double PercEntrada, double PercDescAcr, bool JurosTotal, bool EntradaValor,
                            const TCamposPlano& Campos, bool Ideal, bool EntradaArredondada, bool CalculaTotais,
                            const TSomasPlano& Totais);
    // A row of the plan list as CalculaPlano reads it, and the values it was last found or made to show (none
    // when its installment came out negative).
    struct TPlanoLido {
        int Praide = 0, Paride = 0;
        double ParideValor = 0, Priide = 0, De1ide = 0;
        bool Jurtot = false, Entvlr = false;
        bool Mostra = false;
        int QtdPar = 0;
        double VlrEnt = 0, VlrPar = 0;
        TDateTime DatPri;
    };
    // The same for row pLinha (from 1) of the plan list, from its values read once: the row is made current and
    // written only when a value it shows changes.
    bool CalculeTotaisPlano(TDataSet& Destino, int pLinha, TPlanoLido& Plano, const TCamposPlano& Campos,
                            const TSomasPlano& Totais);
    // The split of a plan for the DAV's totals, the promoted part read for Destino's plan (CalculaTotais with
    // UsaPromocao); n installments, the plan's own number with DoPlano.
    TValoresPlano ValoresPlano(TDataSet& Destino, const TCamposPlano& Campos, bool Desconto, bool UsaPromocao, int n,
                               bool DoPlano, double PercEntrada, double PercDescAcr, bool JurosTotal, bool EntradaValor,
                               bool EntradaArredondada, bool CalculaTotais, const TSomasPlano& Totais, int Divisor);
    // The split the DAV's plan gives for its totals (its ideal values), as the header calculation makes it.
    TValoresPlano ValoresIdeaisPedido();
    // The DAV holds its plan's ideal split: entry, installments, first due date as the plan gives them, and the
    // installments as built from them.
    bool DivisaoIdealDoPlano();
    // Divisor for equal payments from the current row of qr_Plano.
    int FazDivide(int n);
    double CalcJuros(bool pEntrada, double F, int d, double pPromocao, int n, bool JurosTotal, bool EntradaValor,
                     double PercEntrada);
    double CalcJuros_II(bool pEntrada, double F, int d, double pPromocao, int n, bool JurosTotal, bool EntradaValor,
                        double PercEntrada);
    // Entry the DAV's plan foresees for the header totals, not rounded.
    double EntradaIdeal();
    // The header's plan brought up to date from its row of the plan list (with the items repriced and the plan's
    // change run unless SemRecalculo), the plan box told; false when an expired plan is refused.
    virtual bool AtualizaPlano(bool SemRecalculo);
    // Every item priced again through the recalculation chain, back on the current item; nothing on a DAV whose
    // prices are frozen.
    virtual void AtualizaTodosPrecos(const std::string& CampoValor, bool VerificaPrecos, bool DescontoIdeal);
    // The plan's change: its fields enabled on the screen as the DAV and the plan allow, then its chain.
    virtual void DoMudouPlano();
    // The items' total and promoted total for a plan (Precos.TotaisProdutoPromocao).
    virtual void TotaisProdutoPromocao(const std::string& FILPGT, const std::string& CODPGT, double& TotalItens,
                                       double& TotalPromocao, bool Recalcula);

    // Installments (DocumentoPedix_Parcelas.cpp). The rows rebuilt from the header's plan (pExecuta, after a plan
    // calculation that wrote its values): only their due dates, only their values, or all of them (with the plan
    // brought up to date first when pAtualizaPlano); then the grand total.
    virtual void GeraParcelas(bool pExecuta, bool pSomenteDatas, bool pSomenteValores, bool pAtualizaPlano);
    // The due date after pData by the period of the header's plan (a month without one).
    TDateTime ProximoVencimento(TDateTime pData);
    // The second due date: cleared without installments, the one after pPrimeiro when empty or with pForca; with
    // pRedata the rows re-dated and the due dates taken as the accepted ones.
    void DefaultDatseg(bool pForca, bool pRedata, TDateTime pPrimeiro);
    // A number of installments or a first due date written into the header: the second due date defaulted.
    virtual void ed_VezesChange();
    virtual void ed_PriParChange();
    void FormataCamposParcelas();
    void LiberaValorParcela(bool pPorPlano);
    void ApagaParcelas();
    virtual void IncluiParcela(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                               const std::string& pNumero, TDateTime pOriginal, TDateTime pVencimento, double pValor,
                               double pJuros);
    // The same installment written over the current row (put in edit only when a value differs), then the next row;
    // true when a value was written.
    virtual bool RefazParcela(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                              const std::string& pNumero, TDateTime pOriginal, TDateTime pVencimento, double pValor,
                              double pJuros);
    // Whether regenerating pLinhas installments can write over the rows in place: as many rows, all appended since the
    // last save, and no field besides those IncluiParcela writes; the result is then the one deleting and appending
    // them gives, with the same pending changes.
    bool ParcelasNoLugar(int pLinhas);
    // The fields of the installment rows IncluiParcela writes, in its order.
    TField* const* CamposParcela();
    // The flexible interest of the current installment's moved due date, and that due date kept or put back.
    void CalculaJurosFlexiveis();
    void ConfirmaVencimento(bool pAceita);

    // Taxes (DocumentoPedix_Impostos.cpp).
    // The tax attributes, package costs and margin of an item or detail row from its product detail; the row stays
    // in edit mode.
    virtual void AtualizaAtributosFiscaisItem(TDataSet& pItem, TDataSet& pDetalhe);
    // The freight-subsidy percentage; the codes as texts (blank 0), for PercentualSubsidioFrete.
    virtual double PercentualSubstituicao(const std::string& Class1, const std::string& Class2,
                                          const std::string& Class3, const std::string& Class4,
                                          const std::string& Depart, const std::string& Categ1,
                                          const std::string& Categ2, const std::string& Categ3,
                                          const std::string& CodFil);
    // The greatest KV_TSF percentage of the branch for the product's classes and department and the customer's
    // categories; 0 without one.
    double PercentualSubsidioFrete(int Classe1, int Classe2, int Classe3, int Classe4, int Departamento, int Categoria1,
                                   int Categoria2, int Categoria3, const std::string& Filial);
    // Taxes of the item rows (pRecalcula: with the header's discount, freight and insurance apportioned) or of
    // the detail rows, written back with the header's tax and margin totals.
    virtual void CalculaImpostos(TDataSet& pCabecalho, TDataSet& pItens, TDataSet& pPlanos, bool pRecalcula);
    // The tax configuration columns of a new DAV's header: its branch and state, the sale's nature and the
    // consumer customer of the configuration, the user's commission.
    virtual void AbreQueryConfigImpostos();
    // The engine's input model of the header (qr_Dfre read for the freight policy), and its qualifying rows.
    std::unique_ptr<TImpostos> ModeloImpostos(TDataSet& Pedido, bool EfetuaRateio);
    void ItensModeloImpostos(TImpostos& pImpostos, TDataSet& Pedido, TDataSet& Itens, TDataSet& Planos);
    // Runs the engine on the model of a calculation.
    virtual void ExecutaMotorImpostos(TImpostos& pImpostos);

    // The items' field rules (DocumentoPedix_Alteracoes.cpp) after a change of Field in the current item: the gates,
    // the checks of a typed quantity (a first one starts the item, a changed one replaces a pre-sale's item), the
    // price, discount, plan, assembly, reserve-branch, hour and technician rules, then the item's values, totals
    // and write. What they draw goes through Tela().
    virtual void gd_ItemFieldChanged(TField& Field);
    // The rule message of the field rules; empty when no rule refused the change.
    std::string MensagemRegra;
    // Lot number, lot supplier and lot reserve branch the last product finder handed over to the code entry; the
    // current item is a tint item.
    std::string LoteEntregue, LoteFilialFornecedor, LoteCodigoFornecedor, LoteFilialReserva;
    bool ItemTinta = false;
    // The current item priced again after a field change (pLote: for its lot, with the lot's notice), with the
    // totals.
    void PrecoDoCampo(bool pLote);
    // Separation rows of the DAV (NumIte "0") or of one item; false when an argument is empty.
    bool VerRegSepara(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed,
                      const std::string& NumIte);
    // The quantity needed at a stock position: pQtdIte plus the open items of the same cell and position.
    double QuantidadeOutrosItens(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                                 const std::string& CODTAM, const std::string& FILRES, int CODMUL, int NUMITE,
                                 double QTDITE, const std::string& FILLOT, const std::string& SEQLOT);
    // The services of an item follow its unit and line values.
    void AjustaServicos(int pNumIte, bool pAjusta);
    // The services chosen in the services dialog applied to the current item (DocumentoPedix_ServicosItem.cpp); the
    // item's services when the dialog opened ("FILMAT" + "CODMAT" per entry), given up after the choice.
    void AdicionaServicos(TStringList& pServicos);
    const TStringList* ServicosAoAbrir() const { return ServicosAnteriores.get(); }
    void DefineServicosAnteriores(std::unique_ptr<TStringList> pServicos) { ServicosAnteriores = std::move(pServicos); }
    // The item takes a lot: its product uses lots and it is not sold on order.
    static bool ItemUsaLote(TDataSet& pItem);
    // The active tint manufacturing of a DAV item, pItens getting the item numbers of its rows; an item's additional
    // services (all, or pServico's) cancelled, those never written removed.
    virtual TRetChecaTinta ChecaTinta(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed,
                                      int NumIte, TStringList& pItens);
    virtual void CancelaSrvAdicionalItem(int pNumIte, const std::string& pServico);
    // The tint manufacturing an item belongs to cancelled (DocumentoPedix_Tintas.cpp).
    virtual void CancelaTinta(const std::string& CodFil, int Id, const std::string& FlgOri);
    // The stock of the current item's lot at its reserve branch against the lot's other items: kept in LOT_QTDEST,
    // or, refused, the last accepted quantity back and the lot cleared.
    virtual void VerificaEstoqueLote();
    // The additional services linked to the current item's product offered through the screen, the ones chosen
    // added; true when the product has linked services (and for an item that takes none).
    virtual bool SugereServicosAdicionaisItem();
    // The services chosen (the suggestion texts) added to the current item (DocumentoPedix_Servicos.cpp), one the
    // item holds already replaced when the seller agrees; then totalled, repriced and written.
    virtual void InsereServicosAdicionais(const std::vector<std::string>& pLista);
    // Item rows (DocumentoPedix_Itens.cpp): the fixed fields of an item that takes its first quantity, the display
    // positions (ORDITE) numbered again in the rows' order, the gift-list link of the current item; the counter of
    // the display positions. A new row's first fields; a pre-sale's item replaced by a new one of the same product,
    // quantity and values.
    virtual void IniciaItem();
    virtual void Inicializa();
    virtual void CriaNovoItem();
    // The item fill (DocumentoPedix_Preenchimento.cpp): the current item row filled from a product, a grade
    // reference or a cell (pFilMat, pCodMat, pCodCor, pCodTam), with its detail in the price table pFilPre/pCodPre:
    // its descriptions, kind, weights, margins, tax columns and delivery kind (a tint formula's texts, weights and
    // value with pTinta), classes and operating costs, the gift-list link, the stock notice, its quantity and lot,
    // its price and the totals. False when the product is refused (the refusal told): the row's changes dropped, or
    // once it took its numbers the row deleted and the numbers given back.
    virtual bool AtualizaGridItens(const std::string& pCodigo, const std::string& pFilMat, const std::string& pCodMat,
                                   int pCodCor, int pCodTam, const std::string& pFilPre, const std::string& pCodPre,
                                   double pQuantidade, bool pTinta, double pValorTinta, double pPesoBrutoTinta,
                                   double pPesoLiquidoTinta, const std::string& pDesMatTinta,
                                   const std::string& pEspMatTinta, const std::string& pFilTin,
                                   const std::string& pSeqTin, const std::string& pNumLot, const std::string& pFilIli,
                                   const std::string& pSeqIli, const std::string& pNumIli);
    // The stock notice of the current item at its reserve branch, against the open items of its cell.
    virtual void VerificaEstoque();
    // Two rows of pItens hold the cell with the lot (or without lot and quantity yet).
    bool LoteRepetido(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                      const std::string& CODTAM, const std::string& NUMLOT, TDataSet& pItens);
    // Picture name the last product finder handed over to the code entry (its lot is LoteEntregue).
    std::string TextoFigura;
    // The product detail (qr_Detalhe) of a grade cell in a price table, for a branch and the item's location, under
    // the header's customer state and plan.
    void AbreDetalheProduto(const std::string& FilMat, const std::string& CodMat, const std::string& CodCor,
                            const std::string& CodTam, const std::string& FilPre, const std::string& CodPre,
                            const std::string& Filial, int CodMul);
    virtual void Renumera();
    virtual void VinculaItemListaPresente(bool pPresente, const std::string& pFilIli, const std::string& pSeqIli,
                                          const std::string& pNumIli);
    TSequence& SequenciaOrdem() { return *ordemItem_; }
    // The counter of the item numbers (NUMITE).
    TSequence& SequenciaItem() { return *numeroItem_; }
    // A new DAV's number (DocumentoPedix_Numeracao.cpp): the next of its type's counter at its first item, with
    // its branch and date of inclusion, shown through the screen.
    virtual void PreencheNumPed();
    // Tint manufacturings (DocumentoPedix_Tintas.cpp): the base's quantity (4 decimals) and value, the colourants
    // as they are; a new manufacturing of the current item's formula in the cached rows of qr_BSC and qr_CSC
    // (LinhasFormula tells whether the formula had lines); those rows written; the two cached queries opened.
    virtual void ModificaTinta(const std::string& CodFil, int Id, double Quantidade);
    virtual void InsereProducaoTinta(const TDadosTinta& pTinta);
    virtual void AplicaAtualizacoesTinta();
    void AbreQueryBSC();
    void AbreQueryCSC();
    // The links of a manufacturing's rows to the DAV's items (DocumentoPedix_Tintas.cpp): the KV_BSC row (CodFil,
    // Id), or with pColorante its KV_CSC row NumIte, linked to the DAV item; the KV_BSC row, or with pColorantes
    // every KV_CSC row, unlinked; the manufacturing deleted, its colourants, then its base.
    virtual void GravaTinta(bool pColorante, const std::string& CodFil, int NumIte, int ItePed,
                            const std::string& TipPed, const std::string& NumPed, const std::string& FilPed, int Id);
    virtual void LimpaTinta(bool pColorantes, const std::string& CodFil, int Id);
    virtual void ExcluirTinta(const std::string& CodFil, int Id);
    // The last formula item's manufacturing has formula lines (the save hands such tints to the dispensing queue).
    bool LinhasFormula = false;
    // The items' marks for the replication (DocumentoPedix_Periferia.cpp): every open item marked, unmarked or its
    // mark inverted, the last item current; the current item's medicine duration (DIADUR, at most 999 days) from
    // its packages and prescribed use.
    virtual void bt_MarcarTodosClick();
    virtual void bt_DesmarcarTodosClick();
    virtual void bt_InverteSelecaoClick();
    virtual void CalculaDuracaoDoRemedio();
    // The copy of a DAV (DocumentoPedix_Periferia.cpp): its open items entered again at today's prices (each typed
    // in the screen's code field), after its header into a DAV not loaded for a copy, then the plan, the write and
    // the tints; true when the items hold rows then.
    virtual bool CopiePedido(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed);
    // The gift-list items (DocumentoPedix_Periferia.cpp) the screen's gift-list search chose, in the DAV's table:
    // each linked to the open unlinked item of its product when the seller agrees, else a new item (its lot asked
    // of the screen and priced again, its delivery date set); then the plan, the taxes and the write.
    virtual void btnInserirItemListaPresenteClick();
    // True when an open item of the reference has no gift-list link; the items then stand on the first of them.
    bool LocalizaItemSemLista(const std::string& Ref);
    // A new item of a reference and a quantity text ("1" when empty or "0"), the DAV numbered first when pending,
    // filled by AtualizaGridItens with the gift-list link; true when the product was accepted.
    bool NovoItemReferencia(const std::string& pRef, std::string pQtd, const std::string& pFilPre,
                            const std::string& pCodPre, const std::string& pFilIli = "",
                            const std::string& pSeqIli = "", const std::string& pNumIli = "");
    // The items priced in a new table through the recalculation chain (DocumentoPedix_Tabela.cpp), a typed unit
    // value keeping the item's rate meanwhile (TrocandoTabela); nothing on a DAV of frozen prices.
    virtual void TrocaTabela(const std::string& FILPRE, const std::string& CODPRE);

    // Additional services (DocumentoPedix_Servicos.cpp). Field, width, title ("~" breaks it) and read-only flag of
    // each column of the services grid.
    static const std::vector<std::string>& ColunasGradeServicos();
    // The DAV's services read again: only the grid's columns may be typed, the value with the permission.
    void AbreQueryServicosAdicionais();
    // Writes the cached additional services inside the open transaction and reads them again.
    virtual void PersisteServicosAdicionais();
    // The services priced as a percentage of their item take its value again (of the current item unless
    // pTodos), then their total.
    virtual void RecalculaServicosAdicionais(bool pTodos);
    // The services not cancelled summed into the header's VLRSAD; a new sum runs its recalculation chain.
    virtual void TotalizaServicosAdicionais();

    // Kit and tint detail rows (DocumentoPedix_Detalhes.cpp): the component queries, the rows' creation and
    // recomputation from the item's values, the apportioning of an item's values over its rows, a row's own values
    // and the removal of an item's rows (written by the next PersisteDetalheItem).
    bool EhKit(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
               const std::string& CODTAM);
    void AbreComponentesTinta(const std::string& FILTIN, const std::string& SEQTIN);
    void AbreComponentesKit(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                            const std::string& CODTAM);
    // Opens qr_KITXGRA with the components of a kit or of the default tint product's formula; true when it
    // has rows. With pSomenteVerifica the query is closed again.
    virtual bool AbreComponentesItem(const std::string& pFilMat, const std::string& pCodMat, bool pSomenteVerifica,
                                     const std::string& pSeqTin, const std::string& pFilTin, const std::string& pCodTam,
                                     const std::string& pCodCor);
    virtual void IncluirDetalheItem(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed,
                                    int ItePed, const std::string& FilMat, const std::string& CodMat,
                                    const std::string& CodCor, const std::string& CodTam, const std::string& FilTin,
                                    const std::string& SeqTin, const std::string& DesMat, double VlrDes, double DesRat,
                                    double VlrFre, double VlrSeg, double VlrCus, double VlrEnt);
    virtual void ModificaDetalheItem(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed,
                                     int ItePed, const std::string& FilMat, const std::string& CodMat,
                                     const std::string& CodCor, const std::string& CodTam, const std::string& FilTin,
                                     const std::string& SeqTin, double VlrDes, double DesRat, double VlrFre,
                                     double VlrSeg, double VlrCus, double VlrEnt);
    void RateioSimplificadoDetalheItem(int ItePed, double VlrDes, double DesRat, double VlrFre, double VlrSeg,
                                       double VlrCus, double VlrEnt, double Base);
    void CalculaValorDetalheItem();
    void ApagaDetalheItem(TDataSet& pItens);
    // The eighteen tax columns of an item dataset read-only (the grid) or writable.
    void ImpostosSomenteLeitura(TDataSet& Itens, bool SomenteLeitura);

    // The recalculation chain (DocumentoPedix_Cadeia.cpp). Runs a trigger's steps in their order; the steps of the
    // trigger's own go to pProprio, a step that waits for an answer runs when pSe gives it (every step without
    // pSe; each answer asked once per run), and GravaDavPreVenda gets pChamador.
    void ExecutaCadeia(TGatilhoCalculo pGatilho, const std::string& pChamador,
                       const std::function<void(TPassoCalculo)>& pProprio = {},
                       const std::function<bool(TCondicaoPasso)>& pSe = {});
    // The part of a line run in parts that waits for pParte, where the handler reaches it.
    void ExecutaParte(TGatilhoCalculo pGatilho, TCondicaoPasso pParte, const std::string& pChamador,
                      const std::function<void(TPassoCalculo)>& pProprio = {});
    virtual void ExecutaPasso(TPassoCalculo pPasso, const std::string& pChamador);
    virtual void ExecutaPassoProprio(TPassoCalculo pPasso, const std::function<void(TPassoCalculo)>& pProprio);
    // The minimum-quantity promotions applied again to every item, with the totals, plan and taxes after them.
    virtual void Aplica_PromocaoQuantidadeMinima();
    // The DAV's taxes over the document's datasets.
    virtual void CalculaImpostos();
    // The current item priced again from its own cell, price, lot and tint with the header's table, plan and
    // branch; pAvisaLote shows the lot-promotion notice. Without it, the chain's step.
    void PrecificaItemAtual(bool pAvisaLote);
    virtual void AtualizaPreco();

    // Freight (DocumentoPedix_Frete.cpp). The freight by the header vehicle's policy, or the typed freight spread
    // over the items without one (asking first, with pPerguntaZerar, whether a typed freight is cleared), then the
    // freight field's exit (with pAplicaSaida, on the policy's path).
    virtual void CalculeFrete(bool pAplicaSaida = false, bool pPerguntaZerar = false);
    // The freight field's exit after a rule changed the freight: the consumer sale's freight cleared, the discount
    // checked against the plan, the plan, the installments, the items' shares and the header's write.
    virtual void ed_FreteExit();
    // The same exit; pDigitado when the field itself was left (a consumer sale's typed freight is told cleared).
    void SaiDoFrete(bool pDigitado);
    // The header's discount, surcharge, installments' total and freight as they are shown (none for an empty one):
    // the header's fields, or what a screen's boxes show.
    struct TValoresCamposOrc {
        std::optional<double> Desconto, Acrescimo, TotalParcelas, Frete;
    };
    virtual TValoresCamposOrc ValoresCamposOrc();
    // Discount, total, freight and EMIDES of the header straight to KV_ORC, in the open transaction or its own.
    void AtualizaCamposOrc();
    // A typed freight spread over the items that are delivered; without pForca only while no policy applies.
    void RateiaFreteItens(bool pForca);
    // The weight-limit warning, once per DAV.
    void AvisaLimitePeso();
    // The shown-once marks of the weight limit and of the freight in the installments, cleared per DAV.
    void LimpaAvisosFrete();
    bool AvisouLimitePeso = false, AvisouFreteParcelamento = false;
    // The header's defaults of a new DAV, once its header is in (DocumentoPedix_Inicio.cpp): branch, kind, validity,
    // the consumer customer when there is none, the configuration's vehicle, the seller and user, the approval and
    // separation states; an item row is inserted when none is being edited.
    void IniciaDav();
    // A new DAV's start, before those defaults: an empty header appended with a new DAV's state, marks and zeroed
    // totals, the issuer of its branch, the delivery date, table FilPre/CodPre, the consumer's plan, the customer's
    // approval, the delivery kind and pad of the workstation and the customer of the restriction check, its vehicle
    // cleared; then its items and services opened, the plan brought up, and the price tables shown with the table
    // taken. False when the plan was refused.
    virtual bool IniciaNovoPedido(const std::string& FilPre, const std::string& CodPre);
    // The filters of the plan list and of the price tables without the customer's categories.
    static constexpr const char* PlanosSemCategoria = "CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL";
    static constexpr const char* TabelasSemCategoria = "(CATEG1 IS NULL) AND (CATEG2 IS NULL) AND (CATEG3 IS NULL)";
    // The name and document of the DAV's branch and the number as printed into the header.
    void VerificaEmitente();
    // The price table box lists the DAV's tables and shows table pFilial/pCodigo (none when it is not found).
    void MostraTabela(const std::string& pFilial, const std::string& pCodigo);
    // The services of pCabecalho's DAV read.
    void AbreServicos(TDataSet& pCabecalho);
    // The DAV's tints are in the dispensing queue; a tint system, a gift-list table has a row (false on any error,
    // as for a missing table).
    bool TintasEnviadasFila(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed);
    bool ExisteSistemaTintometrico();
    bool ExisteListaPresente();
    // True when the DAV's customer is the configured consumer-sale customer.
    bool EhClienteConsumidor();
    // The DAV's delivery type is 6 (only a quote), in the delivery type box or in the header.
    bool EhApenasOrcamento();
    // The workstation's freight and delivery options (the main menu's marks), kept by the screen; the delivery type
    // box's value is TipoEntregaEscolhido.
    bool UsaFrete = false, UsaEntrega = false;

    // Totals (DocumentoPedix_Totais.cpp). The items summed into the header; Repetida tells whether Referencia stands
    // in two or more open items. The screen shows the totals after it.
    virtual void CalculeTotal(const std::string& Referencia, bool& Repetida);
    void CalculeTotal() { CalculeTotal("", ReferenciaRepetida); }
    // The item sums the plan arithmetic works on.
    virtual void TotaisItensPlano(TSomasPlano& Somas);
    // With pSoma, the sum a walk of the items already took.
    void CalculaValorTotalSemDesconto(std::optional<double> pSoma = std::nullopt);
    void CalculaQuantidadeTotal(std::optional<double> pSoma = std::nullopt);
    // The grand total of the header from its totals, the installments and, with services, their sum (told to the
    // screen); the header's discount rate.
    virtual void TotalGeralPedido();
    // The cost sum of the DAV's services.
    virtual double SomaServicos();

    // The customer (DocumentoPedix_Parceiro.cpp). A customer copied into the header of a DAV being typed and what
    // depends on it reset: its data, tables and plans of its categories, referrer, addresses, seller, debt, payment
    // kind, default plan, the destination's taxes and the freight.
    virtual void AtualizaParceiro(const std::string& FilCli, const std::string& CodCli);
    // The customer's e-mail of KV_SPC; the price-table and plan filter of the customer's categories (only whole
    // numbers are let in).
    void GetEmailCli(const std::string& FilCli, const std::string& CodCli, std::string& EMail);
    void filtra_categorias(const std::string& c1, const std::string& c2, const std::string& c3, std::string& pFiltro);
    // The customer's open debts and whether it is an ICMS-exempt entity of the branch's state (EntidadeIsenta),
    // shown through the screen.
    void VerificaDivida(const std::string& FilCli, const std::string& CodCli);
    void ChecaEntidade();
    // The item's payment kind is chosen only for a registered customer other than the consumer.
    void LiberaTipoPagamento(const std::string& pCliente);
    // The items' and detail rows' destination tax set and the header's DEST2_ columns of the delivery state.
    virtual void AtualizaImpostosDestino();
    // Addresses: the lists of the header's customer opened, each kind keeping its address or taking the first one,
    // or the choice disabled without an address for an invoice; the current row of pLista into the address fields of
    // pPrefixo (cleared without a list); the address of each kind taken from its box's list into the header.
    virtual void DoMudouCliente();
    void DesabiliteEndereco();
    void PreenchaEndereco(const std::string& pPrefixo, TDataSet* pLista);
    virtual void cb_EndDestinoExit();
    virtual void cb_EndCobrancaExit();
    virtual void cb_EndFaturaExit();
    // The address box of a kind (TCampoPedix::EnderecoDestino, EnderecoCobranca, EnderecoFatura): the list it offers
    // (its kind's own list when null) and whether it shows that list's current row.
    struct TEscolhaEndereco {
        TDataSet* Lista = nullptr;
        bool Escolhido = false;
    };
    TEscolhaEndereco& EscolhaEndereco(TCampoPedix pCampo);

protected:
    // The steps of AtualizaParceiro.
    void EscreveParceiroNoCabecalho(const std::string& FilCli, const std::string& CodCli, bool temItens);
    std::string CopiaDadosCliente(const std::string& FilCli, const std::string& CodCli);
    void FiltraTabelasCliente(const std::string& filtro);
    void FiltraPlanosCliente(std::string filtro);
    void AplicaIndicadorCliente();
    void AtualizaVendedorEEnderecos();
    void OferecePlanoPadraoCliente();
    void RecalculaSubstituicaoItens();
    // The own list of an address kind, or the list of all the customer's addresses of that kind; the list its box
    // offers; the box shown on its choice (read again with pRecarrega).
    TDataSet* ListaEndereco(TCampoPedix pCampo, bool pTodos);
    TDataSet* ListaOferecida(TCampoPedix pCampo);
    void MostraEscolhaEndereco(TCampoPedix pCampo, bool pRecarrega);
    // The list an address box takes its address from: its own, or on a DAV that is only a quote, the list of all
    // the customer's addresses when its own is empty.
    TDataSet* ListaEscolhida(TCampoPedix pCampo);
    TEscolhaEndereco escolhasEndereco_[3];

    // The steps of CheckPedido, in their order; Solicita queues a rule's request, with the grade cell when the
    // rule carries the product.
    void PreparaSolicitacoesPedido();
    void ConfereEnderecosPedido();
    void ConfereTintaETransferencia();
    void ConferePlacaETransportadora();
    TDataSet* ConferePlanoPedido();
    void ConfereTabelaESaldoPedido(TDataSet* plano);
    void ConfereTabelaEFretePedido();
    void Solicita(TRegraAutorizacao pRegra, const std::vector<std::string>& pPecas = {},
                  const TCelulaProduto& pCelula = {}, double pTaxa = 0);
    // The steps of the items pass, over one row or after the last.
    struct TConferenciaItens;
    void ConfereItem(TConferenciaItens& c);
    std::string ConfereTipoEntregaItem(TConferenciaItens& c);
    void ConferePrevisaoEntregaItem(TConferenciaItens& c, const std::string& tipEnt);
    void ConfereEntregaKitECliente(TConferenciaItens& c, const std::string& tipEnt);
    void ConferePromocaoItem(TConferenciaItens& c, const std::string& tipEnt);
    void AnotaFreteEImpostosItem(TConferenciaItens& c, const std::string& tipEnt);
    void ConferePrecoEDescontoItem(TConferenciaItens& c, bool acordo);
    void ConfereReservaEPrevisaoItem(TConferenciaItens& c, const std::string& tipEnt);
    void ConfereTotalEFarmaciaItem(TConferenciaItens& c);
    void ConfereEncomendaEPontaItem(TConferenciaItens& c, const std::string& tipEnt);
    void AnotaLoteItem(TConferenciaItens& c);
    void ConfereLotesEEstoque(TConferenciaItens& c);
    void ConfereFreteIsento(TConferenciaItens& c);
    void ConfereDefinicaoImpostos(TConferenciaItens& c);
    // A logical value into a numeric, boolean or "T"/"F" field.
    static void GravaLogico(TField& f, bool v);
    // Both hold the same live dataset.
    static bool MesmoDataSet(const std::weak_ptr<int>& a, const std::weak_ptr<int>& b);
    // The sums of the last walk of the items by CalculeTotal, and what they were taken from: a walk over rows that
    // did not change since is not made again.
    struct TSomasItens {
        double TotIte = 0, TotEntIte = 0, TotDesIte = 0, TotPrm = 0, PesLiq = 0, PesBru = 0, PesBruEnt = 0, TotQtd = 0,
               Margem = 0, Lista = 0, TotPgt = 0, TotQtdAtivos = 0;
        bool Detalhes = false;
        std::vector<std::string> Repetidas;
        std::weak_ptr<int> Itens, Detalhe;
        unsigned long ContaItens = 0, ContaDetalhe = 0;
        bool Isenta = false;
    };
    std::optional<TSomasItens> somasItens_;
    void SomaLinhasItens(bool isenta);
    // somasItens_ still holds for the rows as they are.
    bool SomasItensValidas();
    // The same for the sums of TotaisItensPlano.
    struct TSomasPlanoLidas {
        TSomasPlano Somas;
        std::weak_ptr<int> Itens;
        unsigned long ContaItens = 0;
        bool Isenta = false;
    };
    std::optional<TSomasPlanoLidas> somasPlano_;
    // Fields found by name once per set of fields of their dataset.
    struct TCamposLembrados {
        std::weak_ptr<int> DataSet;
        unsigned Versao = 0;
        std::vector<TField*> Campos;
    };
    // One field found once per set of fields of its dataset, null when the dataset has none of that name.
    static TField* CampoLembrado(TCamposLembrados& pLembrado, TDataSet& pDados, const char* pNome);
    // The additional services of pEscolhido's choice: those never written are removed, the others cancelled with
    // the given SOMTOT; back on the first row.
    static void CancelaServicos(TDataSet& q, const char* pSomtot, const std::function<bool()>& pEscolhido);
    // Fields found by name once per set of fields of their dataset, in the order of the names.
    static TField* const* Lembra(TCamposLembrados& pLembrados, TDataSet& pDados, std::span<const char* const> pNomes);
    // The rows of the plan list read once, kept while the list gives no notice.
    struct TPlanosLidos {
        std::vector<TPlanoLido> Planos;
        std::weak_ptr<int> Lista;
        unsigned long Conta = 0;
        unsigned Versao = 0;
    };
    std::optional<TPlanosLidos> planosLidos_;
    // The header fields CalculaPlano's own plan is written into, found once per set of fields of the header.
    struct TCamposCabecalhoPlano {
        std::weak_ptr<int> DataSet;
        unsigned Versao = 0;
        TCamposPlano Campos;
    };
    std::optional<TCamposCabecalhoPlano> camposCabecalhoPlano_;
    // Set while the plan list is computed: the header does not change meanwhile.
    const TCabecalhoPlano* cabecalhoPlano_ = nullptr;
    // Set with it: the day the plans' first due dates count from.
    const TDateTime* hojePlano_ = nullptr;
    // What the last rebuild of the installments in place, which changed no value, was made from, and the rows'
    // change count after it: the same rebuild over rows that did not change since would change nothing either.
    struct TParcelasRefeitas {
        std::weak_ptr<int> Parcelas;
        unsigned long Conta = 0;
        unsigned Versao = 0;
        std::string CodFil, TipPed, NumPed;
        TDateTime DatPri, DatSeg, Hoje;
        double Sinal = 0, VlrPar = 0;
        int QtdPar = 0, Periodo = 0;
        bool Entrada = false;
        bool MesmaOrigem(const TParcelasRefeitas& o) const;
    };
    std::optional<TParcelasRefeitas> parcelasRefeitas_;
    // Set while the installments are rebuilt: the day their terms count from.
    const TDateTime* hojeParcelas_ = nullptr;
    // Days from that day (today outside a rebuild) to a due date.
    int DiasParcela(TDateTime pVencimento) const;
    // The installment fields IncluiParcela writes; the plan list's fields FazDivide reads; the header fields
    // TotalGeralPedido reads and writes.
    TCamposLembrados camposParcela_, camposDivisor_, camposTotalGeral_;
    std::unique_ptr<TSequence> ordemItem_ = std::make_unique<TSequence>(0);
    // The counter of the item numbers (NUMITE).
    std::unique_ptr<TSequence> numeroItem_ = std::make_unique<TSequence>(0);

private:
    // The steps of AtualizaGridItens.
    bool ConfereDetalheItem(const std::string& filmat, const std::string& codmat, const std::string& cor,
                            const std::string& tam, double pQuantidade, bool pTinta, const std::string& pFilTin,
                            const std::string& pSeqTin);
    void CopiaDetalheNoItem(const std::string& pCodigo, const std::string& filmat, const std::string& codmat,
                            const std::string& cor, const std::string& tam, const TDadosTinta* pTinta);
    void ClassificaItem(const std::string& pFilPre, const std::string& pCodPre, const std::string& filial);
    bool FaltaPesoParaFrete();
    void AjustaEntregaItem();
    std::unique_ptr<TStringList> ServicosAnteriores;
    // The steps of the freight calculation.
    void ZeraOuRateiaFrete(bool pPerguntaZerar);
    bool CalculaFretePolitica(const std::string& codfre);
    std::unique_ptr<TCalculadorFrete> MontaCalculadorFrete(const std::string& codfre, bool& temFaixa);
    bool ConfereRegiaoFrete(const TCalculadorFrete& calculador, bool temFaixa);
    void AplicaFreteCalculado(TCalculadorFrete& calculador);
    void RegravaItens();
    // The steps of gd_ItemFieldChanged: the checks of a typed quantity and what it starts (false when the event
    // ends there); the price, plan and other rules of the field (false when the change was cancelled as a whole);
    // a tint item's manufacturing made again at the table in use.
    bool ConfereQuantidade(TField& Field);
    bool AplicaQuantidade(bool& pAbreObservacao);
    bool RegrasCampoItem(const std::string& pCampo);
    bool RegraPrecoItem(const std::string& pCampo);
    void RegraPlanoItem(bool pAcordo);
    bool RegraFilialReserva();
    void RegraHoraItem(const char* pCampo, const char* pMinutos, const char* pMensagem);
    void RefazProducaoTintaItem();
    // The two passes of GravaDavPreVenda over the items.
    void GravaLinhasItens(bool pTransacaoPropria);
    // Detail rows: the component query's item parameters, the product detail of the components' cells (read
    // at once, positioned on a row's cell) and the row's weight (QTDITE × PRECOV, kept in PRE_PRECOV).
    void ParametrosComponentes();
    void ParametrosDetalhe(TDbDataSet& pDetalhe);
    void AbreDetalhesComponentes(bool pTinta);
    TDataSet& DetalheComponente(TDataSet& pLinha);
    double PrecoDetalheComponente(TDataSet& pLinha, TDataSet& pDetalhe);
    // The plan key of the header and of the plan list; the header's plan read from KV_PLA when the plan list
    // leaves it out.
    TCamposLembrados chavePedido_, chavePlano_;
    std::unique_ptr<TDbDataSet> planoAvulso_;
    // The last sums of SomaParcelas, which hold while the installment rows gave no notice since.
    struct TSomaParcelasLidas {
        TSomaParcelas Somas;
        std::weak_ptr<int> Parcelas;
        unsigned long ContaParcelas = 0;
    };
    std::optional<TSomaParcelasLidas> somaParcelas_;
    TTelaPedix& padrao_;
    TTelaPedix* tela_ = nullptr;
    std::unique_ptr<TdmPedix> proprios_;
    TdmPedix* dados_;
};
