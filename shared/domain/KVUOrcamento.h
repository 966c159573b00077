/*
 * Declares the quote record and the helper that builds its key and converts it to and from JSON.
 * Plain data sits in public fields, while formatted numbers, amounts derived from other fields and
 * owned parts go through methods. Getters that create a missing part change the quote, so they
 * cannot be called on a const one. The matching SetObj methods replace the part, after which a
 * pointer obtained earlier may no longer be valid. The sums are const and read the items without
 * creating the list.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUAprovacaoCredito.h"
#include "shared/domain/KVUCriacaoTardia.h"
#include "shared/domain/KVUECF.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/domain/KVUEquipamento.h"
#include "shared/domain/KVUFinanceiroDom.h"
#include "shared/domain/KVUOrcamentoAlteracao.h"
#include "shared/domain/KVUOrcamentoItem.h"
#include "shared/domain/KVUOrcamentoPagamento.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUPlanoDePagamento.h"
#include "shared/domain/KVUPoliticaFrete.h"
#include "shared/domain/KVUTabelaDePrecos.h"
#include "shared/domain/KVUTarefa.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/domain/KVUUsuarioID.h"
#include "shared/domain/KVUValorArredondado.h"
#include "shared/domain/KVUVeiculo.h"
#include "shared/domain/KVUVendaPerdida.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// The DAV header: a quote, service DAV or pre-sale with its items, change log and payments.
// Sub-objects and lists are created empty on first read and owned; the customer and the three
// addresses are owned unless the caller hands them over as its own (see their SetObj).
class TOrcamento : public TKorvelObject {
public:
    // The key is only stored; branch, type and number are not taken out of it and must be set
    // separately.
    explicit TOrcamento(const std::string& pChave = std::string());
    ~TOrcamento() override;
    // With copying deleted and a destructor declared there is no move either, so a quote keeps its
    // address for life. Children that were given that address depend on this.
    TOrcamento(const TOrcamento&) = delete;
    TOrcamento& operator=(const TOrcamento&) = delete;

    std::string Filial;
    TEnumTipoPedido TipoPedido = TEnumTipoPedido::tpDAVNulo;
    TEnumSituacaoOrc SituacaoOrc = TEnumSituacaoOrc::TEnumSituacaoOrc_EmAberto;
    std::string NumeroComanda;
    TDateTime PedidoEm;
    TDateTime DataValidade;
    TDateTime AtualizadoEm;
    int SigNat = 0;
    std::string FilialAlocada;
    int CodigoEmpresa = 0;
    bool OrcImpresso = false;
    std::string NumeroCOO;
    std::string COOVendaDAV;
    std::string NumeroECFVendaDAV;
    std::string AssinaturaOrc;
    bool RegistroValido = false;
    std::string PlacaVeiculoCliente;
    std::string KmVeiculoCliente;
    std::string DocNfp;
    std::string NomeClienteOrc;
    std::string DDDFoneClienteOrc;
    std::string NumFoneClienteOrc;
    std::string EmailClienteOrc;
    TValor2 ValorFrete;
    TValor2 ValorSeguro;
    TValor2 ValorAdiantamento;
    // Signed: below zero it is a discount, above zero a surcharge. ValorDesconto() and
    // ValorAcrescimo() split it, so write the sign here and not a separate amount.
    TValor2 ValorDescAcresc;
    // A stored total. It is not recalculated from the items; ValorTotalProduto() gives their sum.
    TValor2 ValorTotalOrc;
    TValor2 ValorServicosAdicionais;
    TDateTime DataPrimeiroVencimento;
    TDateTime DataSegundoVencimento;
    TValor2 ValorEntrada;
    int NumeroParcelas = 0;
    TValor2 ValorDemaisParcelas;
    TValor2 ValorJurosAbatimParcelas;
    bool ReservaOrc = false;
    std::string NumeroReserva;
    // Also the value fromJSON keeps when the JSON has no "TipoEntrega".
    TEnumTipoEntrega TipoEntrega = TEnumTipoEntrega::tfApenasOrcamento;
    bool Televendas = false;
    bool FretePorContaDestinatario = false;
    TDateTime DataPrevisaoEntrega;
    TValor2 PesoBrutoOrc;
    TValor2 PesoLiquidoOrc;
    TValor2 PesoBrutoEntrega;
    std::string PlacaVeiculoTransportadora;
    std::string QtdVolumesTransportadora;
    std::string MarcaTransportadora;
    std::string EspecieVolumesTransportadora;
    std::string NumeracaoVolumesTransportadora;
    // Plain Currency, unlike the TValor2 fields above, so values assigned here do not pass through
    // that type.
    Currency PerMcpTot;
    Currency VlrMcpTot;
    Currency PerMcoTot;
    Currency VlrMcoTot;
    Currency PerLucroTot;
    Currency VlrLucroTot;
    bool NecessitaSeparacao = false;
    std::string SerieInterna;
    std::string ObservacaoVenda;
    std::string ObservacaoOrc;
    // A new quote starts as awaiting credit approval, so code that skips this field leaves it
    // pending.
    TEnumSituacaoAprovacaoCredito SituacaoAprovacaoCredito =
        TEnumSituacaoAprovacaoCredito::TEnumAprovacaoCredito_EmAprovacao;
    // The customer's own answer, held apart from the credit approval above; setting one does not
    // change the other.
    TEnumAprovacaoOrcPeloCliente AprovacaoOrcPeloCliente =
        TEnumAprovacaoOrcPeloCliente::TEnumAprovacaoOrcPeloCliente_EmAberto;
    TDateTime DataAprovacao;
    std::string ObservacaoVendaPerdida;
    std::string CodigoRastreio;
    int CodigoServicoCorreios = 0;
    TDateTime DataEnviadoParaCliente;
    bool PendenteEnvioEcommerce = false;
    std::string PrazoEntregaEmDias;
    TEnumSituacaoEcommerce SituacaoEcommerce = TEnumSituacaoEcommerce::TEnumSituacaoEcommerce_Nulo;
    bool DavCriadoPelaTelaBonus = false;

    // Left-padded with "0" to 8 characters (a longer text whole).
    std::string NumeroPedido() const;
    // Stores the text unchanged, as padding happens on reading: "12" is kept as "12" and read as
    // "00000012".
    void SetNumeroPedido(const std::string& Value) { FNumeroPedido = Value; }
    std::string NumeroPedidoPaf() const;
    // Keeps the whole text, where SetNumeroDAV, writing to the same field, cuts it. The last of
    // the two calls decides what both getters show.
    void SetNumeroPedidoPaf(const std::string& Value) { FNumeroPedidoPaf = Value; }
    std::string NumeroPedidoRE() const;
    void SetNumeroPedidoRE(const std::string& Value) { FNumeroPedidoRE = Value; }
    // The PAF number seen as the full DAV number: read padded to 13; a write keeps characters 4 to 13.
    std::string NumeroDAV() const;
    // Overwrites whatever SetNumeroPedidoPaf stored.
    void SetNumeroDAV(const std::string& Value);
    // Returned without padding, unlike the numbers above. The reference follows the field, so copy
    // the text if it must survive a later SetSeqNSU.
    const std::string& SeqNSU() const { return FSeqNSU; }
    // Empty, or a whole 32-bit integer; anything else raises and leaves the value.
    void SetSeqNSU(const std::string& Value);

    // Neither this nor ValorAcrescimo() returns a negative amount, and at least one of the two is
    // 0.
    Currency ValorDesconto() const;
    Currency ValorAcrescimo() const;
    // Sums over the items that are not cancelled; 0 for a cancelled quote or one without items.
    Currency ValorFreteProduto() const;
    Currency ValorSeguroProduto() const;
    // Adds up VlrDescAcrescRateado, a different item field from the DescAcresc that the next two
    // sums split by sign.
    Currency ValorDescAcrescProduto() const;
    // Zero or negative, because discounts keep their sign here.
    Currency ValorDescontoProduto() const;
    Currency ValorAcrescimoProduto() const;
    Currency ValorTotalProduto() const;

    // The result is not null, so it cannot tell whether a list was there before; an absent list
    // comes back empty.
    TKorvelList<TOrcamentoItem>* Itens();
    TKorvelList<TOrcamentoAlteracao>* Alteracoes();
    TKorvelList<TOrcamentoPagamento>* Pagamentos();
    // Asking for a part creates it, so calling one of these getters as a test for presence leaves
    // an empty part behind.
    TTabelaDePrecos* TabelaDePrecosOrc() { return CriaSeAusente(FTabelaDePrecosOrc); }
    TUsuario* UsuarioOrc() { return CriaSeAusente(FUsuarioOrc); }
    TUsuarioID* UsuarioIDOrc() { return CriaSeAusente(FUsuarioIDOrc); }
    TECF* ECFImpressao() { return CriaSeAusente(FECFImpressao); }
    TPlanoDePagamento* PlanoDePagamento() { return CriaSeAusente(FPlanoDePagamento); }
    TFinanceiroDom* FinanceiroDom() { return CriaSeAusente(FFinanceiroDom); }
    TVeiculo* Veiculo() { return CriaSeAusente(FVeiculo); }
    TPoliticaFrete* PoliticaFrete() { return CriaSeAusente(FPoliticaFrete); }
    TParceiro* ParceiroTransportadora() { return CriaSeAusente(FParceiroTransportadora); }
    TParceiro* ParceiroIndicador() { return CriaSeAusente(FParceiroIndicador); }
    TUsuario* UsuarioVendedor() { return CriaSeAusente(FUsuarioVendedor); }
    TAprovacaoCredito* AprovacaoCredito() { return CriaSeAusente(FAprovacaoCredito); }
    TVendaPerdida* VendaPerdida() { return CriaSeAusente(FVendaPerdida); }
    TEquipamento* Equipamento() { return CriaSeAusente(FEquipamento); }
    TTarefa* Tarefa() { return CriaSeAusente(FTarefa); }
    // For the customer and the addresses the object may belong to the caller or be shared; a
    // change made through this pointer then shows there too.
    TParceiro* ParceiroCliente() { return CriaSeAusente(FParceiroCliente); }
    TEndereco* EnderecoCobranca() { return CriaSeAusente(FEnderecoCobranca); }
    TEndereco* EnderecoEntrega() { return CriaSeAusente(FEnderecoEntrega); }
    TEndereco* EnderecoFatura() { return CriaSeAusente(FEnderecoFatura); }
    // The checkout transaction that sold the quote: a TTransacao, created empty on first read.
    TKorvelObject* Transacao();
    // An issued document attached by the caller; owned.
    TKorvelObject* DocEmitido() const { return FDocEmitido.get(); }

    // Destroys the previous list with its items. Passing a null pointer leaves the quote without
    // items: the sums give 0 and the next Itens() starts an empty list.
    void SetObjItens(std::unique_ptr<TKorvelList<TOrcamentoItem>> Value) { FItens = std::move(Value); }
    void SetObjAlteracoes(std::unique_ptr<TKorvelList<TOrcamentoAlteracao>> Value) { FAlteracoes = std::move(Value); }
    void SetObjPagamentos(std::unique_ptr<TKorvelList<TOrcamentoPagamento>> Value) { FPagamentos = std::move(Value); }
    void SetObjTabelaDePrecosOrc(std::unique_ptr<TTabelaDePrecos> Value) { FTabelaDePrecosOrc = std::move(Value); }
    void SetObjUsuarioOrc(std::unique_ptr<TUsuario> Value) { FUsuarioOrc = std::move(Value); }
    void SetObjUsuarioIDOrc(std::unique_ptr<TUsuarioID> Value) { FUsuarioIDOrc = std::move(Value); }
    void SetObjECFImpressao(std::unique_ptr<TECF> Value) { FECFImpressao = std::move(Value); }
    void SetObjPlanoDePagamento(std::unique_ptr<TPlanoDePagamento> Value) { FPlanoDePagamento = std::move(Value); }
    void SetObjFinanceiroDom(std::unique_ptr<TFinanceiroDom> Value) { FFinanceiroDom = std::move(Value); }
    void SetObjVeiculo(std::unique_ptr<TVeiculo> Value) { FVeiculo = std::move(Value); }
    void SetObjPoliticaFrete(std::unique_ptr<TPoliticaFrete> Value) { FPoliticaFrete = std::move(Value); }
    void SetObjParceiroTransportadora(std::unique_ptr<TParceiro> Value) { FParceiroTransportadora = std::move(Value); }
    void SetObjParceiroIndicador(std::unique_ptr<TParceiro> Value) { FParceiroIndicador = std::move(Value); }
    void SetObjUsuarioVendedor(std::unique_ptr<TUsuario> Value) { FUsuarioVendedor = std::move(Value); }
    void SetObjAprovacaoCredito(std::unique_ptr<TAprovacaoCredito> Value) { FAprovacaoCredito = std::move(Value); }
    void SetObjVendaPerdida(std::unique_ptr<TVendaPerdida> Value) { FVendaPerdida = std::move(Value); }
    void SetObjEquipamento(std::unique_ptr<TEquipamento> Value) { FEquipamento = std::move(Value); }
    void SetObjTarefa(std::unique_ptr<TTarefa> Value) { FTarefa = std::move(Value); }
    // Nothing checks that the object is a TTransacao, the type Transacao() creates by itself; code
    // that casts the getter's result relies on it.
    void SetObjTransacao(std::unique_ptr<TKorvelObject> Value) { FTransacao = std::move(Value); }
    // Until this is called DocEmitido() returns nullptr, as that getter creates nothing.
    void SetDocEmitido(std::unique_ptr<TKorvelObject> Value) { FDocEmitido = std::move(Value); }
    // The caller keeps owning the object given here: the quote never frees it, and the caller
    // must keep it alive while the quote uses it.
    void SetObjParceiroCliente(TParceiro* Value) { FParceiroCliente = SemPosse(Value); }
    // The type of the argument decides ownership: a plain pointer is borrowed, while a smart
    // pointer picks the overloads further down.
    void SetObjEnderecoCobranca(TEndereco* Value) { FEnderecoCobranca = SemPosse(Value); }
    void SetObjEnderecoEntrega(TEndereco* Value) { FEnderecoEntrega = SemPosse(Value); }
    void SetObjEnderecoFatura(TEndereco* Value) { FEnderecoFatura = SemPosse(Value); }
    // Shared with the caller: the object lives as long as one of them holds it.
    void SetObjParceiroCliente(std::shared_ptr<TParceiro> Value) { FParceiroCliente = std::move(Value); }
    // A moved unique_ptr also lands here by conversion to shared_ptr, which makes the quote the
    // only owner.
    void SetObjEnderecoCobranca(std::shared_ptr<TEndereco> Value) { FEnderecoCobranca = std::move(Value); }
    void SetObjEnderecoEntrega(std::shared_ptr<TEndereco> Value) { FEnderecoEntrega = std::move(Value); }
    void SetObjEnderecoFatura(std::shared_ptr<TEndereco> Value) { FEnderecoFatura = std::move(Value); }

private:
    // The body is in the .cpp file, so only methods defined there can use this template.
    template <class F> Currency SomaItens(F valor) const;

    std::string FNumeroPedido;
    // Backs both the PAF number and the DAV number.
    std::string FNumeroPedidoPaf;
    std::string FNumeroPedidoRE;
    std::string FSeqNSU;
    // The lists come last, so that they are destroyed first (members go in reverse order).
    std::unique_ptr<TTabelaDePrecos> FTabelaDePrecosOrc;
    std::unique_ptr<TUsuario> FUsuarioOrc;
    std::unique_ptr<TUsuarioID> FUsuarioIDOrc;
    std::unique_ptr<TECF> FECFImpressao;
    // These four are shared_ptr because one field has to cover three cases: a part created here,
    // one shared with the caller and one merely borrowed through SemPosse.
    std::shared_ptr<TParceiro> FParceiroCliente;
    std::shared_ptr<TEndereco> FEnderecoCobranca;
    std::shared_ptr<TEndereco> FEnderecoEntrega;
    std::shared_ptr<TEndereco> FEnderecoFatura;
    std::unique_ptr<TPlanoDePagamento> FPlanoDePagamento;
    std::unique_ptr<TFinanceiroDom> FFinanceiroDom;
    std::unique_ptr<TVeiculo> FVeiculo;
    std::unique_ptr<TPoliticaFrete> FPoliticaFrete;
    std::unique_ptr<TParceiro> FParceiroTransportadora;
    std::unique_ptr<TParceiro> FParceiroIndicador;
    std::unique_ptr<TUsuario> FUsuarioVendedor;
    std::unique_ptr<TAprovacaoCredito> FAprovacaoCredito;
    std::unique_ptr<TVendaPerdida> FVendaPerdida;
    std::unique_ptr<TEquipamento> FEquipamento;
    std::unique_ptr<TTarefa> FTarefa;
    // Deleting through the base type is correct because TKorvelObject has a virtual destructor,
    // the one this class overrides.
    std::unique_ptr<TKorvelObject> FTransacao;
    std::unique_ptr<TKorvelObject> FDocEmitido;
    // Null until set or first asked for. While the items are being destroyed, the members declared
    // above still exist; a new part that items refer to belongs above this line.
    std::unique_ptr<TKorvelList<TOrcamentoItem>> FItens;
    std::unique_ptr<TKorvelList<TOrcamentoAlteracao>> FAlteracoes;
    std::unique_ptr<TKorvelList<TOrcamentoPagamento>> FPagamentos;
};

// Static functions only, with no state; the quotes the readers return belong to the caller.
class TOrcamentoHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pTipoPedido,
                                  const std::string& pNumeroPedido);
    static std::unique_ptr<TOrcamento> fromJSON(const TJSONValue* pJsonObj);
    // Takes a non-const quote because the getters it uses may create missing parts; a null pointer
    // gives a JSON null.
    static TJSONValue toJSON(TOrcamento* pObject);
    static std::unique_ptr<TKorvelList<TOrcamento>> ListaFromJSON(const TJSONValue* pJsonObj,
                                                                  const std::string& ArrayName);
};
