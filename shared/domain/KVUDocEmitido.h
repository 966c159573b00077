#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/Variant.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUBonus.h"
#include "shared/domain/KVUCompromissoRepetitivo.h"
#include "shared/domain/KVUConta.h"
#include "shared/domain/KVUDestinatario.h"
#include "shared/domain/KVUDevolucaoDom.h"
#include "shared/domain/KVUDocEmitidoItem.h"
#include "shared/domain/KVUDocumentoFiscalReferenciado.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/domain/KVUFinanceiroDom.h"
#include "shared/domain/KVUFrete.h"
#include "shared/domain/KVUNatureza.h"
#include "shared/domain/KVUOrderServico.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUPlanoDePagamento.h"
#include "shared/domain/KVURecebimento.h"
#include "shared/domain/KVUSerie.h"
#include "shared/domain/KVUTabelaDePrecos.h"
#include "shared/domain/KVUTextoCortado.h"
#include "shared/domain/KVUUnidadeDeNegocio.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/domain/KVUUsuarioID.h"
#include "shared/domain/KVUValorArredondado.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/taxrecords/KVUImpostosFilial.h"
#include "shared/taxrecords/KVUImpostosUF.h"

#include <memory>
#include <string>
#include <vector>

// One salesperson's share of a document's commission.
class TComissaoVenda : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    TUsuario* Vendedor = nullptr;
    Currency Valor;

    // The share owns the salesperson handed over here; Vendedor points to it.
    void AssumeVendedor(std::unique_ptr<TUsuario> pVendedor) {
        FVendedorProprio = std::move(pVendedor);
        Vendedor = FVendedorProprio.get();
    }

private:
    std::unique_ptr<TUsuario> FVendedorProprio;
};

// A person allowed to download the electronic document's XML.
class TAutorizacaoXML : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string CNPJCPF;
};

class TConfiguracoes;
class TImpostos;
class TParametrosSistema;

using TListaDocEmitidoItem = TKorvelList<TDocEmitidoItem>;

// One fiscal document issued by the checkout or the back office. What is kept in unique_ptr
// (and the lists) is owned; the plain pointers belong to whoever set them.
class TDocEmitido : public TKorvelObject {
public:
    // The key is the variant's text.
    explicit TDocEmitido(const Variant& pChave = Variant());
    ~TDocEmitido() override;
    TDocEmitido(const TDocEmitido&) = delete;
    TDocEmitido& operator=(const TDocEmitido&) = delete;

    // Identity and numbering
    TTextoCortado<3> Filial;
    TTextoCortado<10> Sequen;
    TTextoCortado<3> NumeroECF;
    TTextoCortado<2> SerieInterna;
    TTextoCortado<3> SerieFiscal;
    std::unique_ptr<TSerie> Serie;
    int Documento = 0;
    virtual int GetDocumento();
    TEnumModeloDocumento Modelo = TEnumModeloDocumento::mdCupomFiscal;
    TDateTime DataHora;
    TDateTime DataFiscal;
    TDateTime DataSaida;
    std::unique_ptr<TNatureza> NaturezaFiscal;
    bool InternoDoEstado = false;
    TEnumIdDestinoOperacao IdDestinoOperacao = TEnumIdDestinoOperacao::doNaoInformado;
    TEnumTipoDocumentoFiscal TipoDocumentoFiscal = TEnumTipoDocumentoFiscal::tpNaoInformado;
    TEnumTipoNota TipoNota = TEnumTipoNota::tnAmbas;
    int CodigoNSU = 0;
    TTextoCortado<9> NrNotaManual;
    TEnumRegimeTributario RegimeTributario = TEnumRegimeTributario{};

    // Electronic authorisation
    TTextoCortado<44> ChaveAutorizacao;
    TEnumFinalidadeNfe FinalidadeNfe = TEnumFinalidadeNfe::fnNaoDefinido;
    TEnumIndicadorPresenca IndicadorPresenca = TEnumIndicadorPresenca::ipOperacaoPresencial;
    // The intermediary of a sale on a third party's site or platform (marketplace): its CNPJ and the seller's
    // identifier there. An empty CNPJ: no intermediary.
    std::string IntermediadorCNPJ;
    std::string IntermediadorIdCadastro;
    std::string CanhotoNFe;
    std::string ProtocoloDeAutorizacao;
    TDateTime DataHoraDeAutorizacao;
    std::string ProtocoloDeCancelamento;
    TDateTime DataHoraDeCancelamento;

    // State
    TEnumSituacaoDocEmitido Situacao = TEnumSituacaoDocEmitido::tfAberta;
    int SigNat = 0;
    TDateTime AtualizadoEm;
    TUsuario* Usuario = nullptr;
    std::unique_ptr<TUsuarioID> UsuarioID;
    std::string Assinatura;
    TTextoCortado<10> DataStr;
    bool Exportada = false;
    int NrImpressoes = 0;
    bool Vinculada = false;
    bool Imprim = false;
    bool Externa = false;
    TEnumTipoVenda TipoVenda = TEnumTipoVenda{};
    TEnumOrigemCancelamento OrigemCancelamento = TEnumOrigemCancelamento::ocCheckout;
    TEnumSitImpressaoEstorno SituacaoImpEst = TEnumSitImpressaoEstorno::sieNulo;
    TEnumFlagNfe FlagNfe = TEnumFlagNfe::fnNaoEnviada;
    bool Autenticada = false;
    TEnumVersaoNfe VersaoSchema = TEnumVersaoNfe::vnNaoDefinido;
    TEnumTipoNFEspecial TipoNFEspecial = TEnumTipoNFEspecial::tneNulo;
    bool Devolucao = false;
    bool ReimpressaoCFemNF = false;
    bool NFImportacao = false;
    bool Recibo = false;
    bool NFSobreRecibo = false;
    // "C", "A" or "Q".
    std::string GetSituacaoDocStr() const;

    // Related documents
    std::vector<std::unique_ptr<TDocumentoFiscalReferenciadoClass>> ListaDocumentoFiscalReferenciado;
    std::unique_ptr<TDocEmitido> Fatura;
    std::unique_ptr<TDocEmitido> NFEstorno;
    std::unique_ptr<TDocEmitido> NFOrigem;

    // Parties
    std::unique_ptr<TParceiro> Emitente;
    std::string DocumentoParticipante;
    TParceiro* Participante = nullptr;
    TDestinatario* Destinatario = nullptr;
    TEnumTipoParceiro TipoPessoa = TEnumTipoParceiro{};
    bool ConsumidorFinal = false;
    bool Contribuinte = false;
    TEnumDetTipoParceiro DetTipoParceiro = TEnumDetTipoParceiro::dtpNulo;
    TKorvelList<TAutorizacaoXML> AutorizacoesXML;
    TEndereco* EnderecoDeFaturamento = nullptr;
    TEndereco* EnderecoDeCobranca = nullptr;
    TEndereco* EnderecoDeEntrega = nullptr;
    TFrete* Frete = nullptr;

    // Commercial terms
    TTabelaDePrecos* TabelaDePrecos = nullptr;
    std::unique_ptr<TPlanoDePagamento> Plano;
    bool AVista = false;
    int PrazoMedio = 0;
    TDateTime DataProximoVenc;
    std::vector<std::unique_ptr<TBonus>> ListaBonus;
    int QtdRenegociacao = 0;
    std::unique_ptr<TListaRecebimento> Recebimentos;

    // Salespeople and commission
    TUsuario* Vendedor = nullptr;
    std::unique_ptr<TUsuario> VendedorPrincipal;
    TParceiro* Indicador = nullptr;
    TEnumComissaoSobre ComissaoSobre = TEnumComissaoSobre{};
    int GetComissaoSobreInt() const;
    TValor2 ComissaoEntrada;
    TValor2 ComissaoParcelas;
    TValor2 ComissaoIndicador;
    TKorvelList<TComissaoVenda> Comissoes;
    TUnidadeDeNegocio* UnidadeDeNegocios = nullptr;

    // Finance links
    std::unique_ptr<TConta> Conta;
    std::unique_ptr<TFinanceiroDom> FinanceiroDom;
    bool TituloAvulso = false;
    TTextoCortado<20> CodigoTituloAvulso;
    std::unique_ptr<TCompromissoRepetitivo> CompromissoRepetitivo;

    // Import data
    TTextoCortado<12> NumeroDocumentoImportacao;
    TEnumTipoDocumentoImportacao TipoDocumentoImportacao = TEnumTipoDocumentoImportacao::tiDeclaracaoImportacaoNulo;
    Currency DolarSeguro;
    Currency DolarFrete;
    Currency DolarFiscal;
    Currency DolarFornecedor;
    Currency DespAduanTribBRL;
    Currency OutDespAduanBRL;
    Currency ValorFreteUSD;
    Currency ValorSeguroUSD;

    // Approximate taxes
    TTextoCortado<6> ChaveIBPT;
    TTextoCortado<34> FonteIBPT;
    TValor2 ImpostosFederais;
    TValor2 ImpostosEstaduais;
    TValor2 ImpostosMunicipais;
    TValor2 ImpostosTotais;
    Currency ImpostosTotaisIBPTProduto() const;
    Currency ImpostosFederaisIBPTProduto() const;
    Currency ImpostosEstaduaisIBPTProduto() const;
    Currency ImpostosMunicipaisIBPTProduto() const;
    // The approximate-tax text printed on the document; empty when no amount is positive.
    std::string ObsFiscalValorAproximadoImposto() const;

    // Tax context of the engine
    std::unique_ptr<TImpostosFilial> ImpostosFilial;
    std::unique_ptr<TImpostosFilial> ImpostosFilialDestino;
    std::unique_ptr<TImpostosUF> ImpostosUFOrigem;
    std::unique_ptr<TImpostosUF> ImpostosUFDestino;

    // Items and totals
    TListaDocEmitidoItem* GetItens() const { return FItens.get(); }
    TListaDocEmitidoItem* Itens() const { return FItens.get(); }
    // Takes the given list and hands the one it replaces back to the caller.
    std::unique_ptr<TListaDocEmitidoItem> SetItens(std::unique_ptr<TListaDocEmitidoItem> Value);
    int QtdItensDif = 0;
    TValor2 ValorJurosFlex;
    Currency ValorDescontoTotal() const;
    Currency ValorDescontoProduto() const;
    Currency ValorDescontoServico() const;
    Currency TotalItens() const;
    void SetTotalItens(Currency Value) { FTotalItens = Value; }
    Currency TotalDocumento() const;
    void SetTotalDocumento(Currency Value) { FTotalDocumento = Value; }
    TValor2 Descontos;
    TValor2 Acrescimo;
    Currency PercDescAcresc;
    TValor2 DescAcrescRateado;
    Currency DescontoAcrescimoTotal() const;
    Currency ValorOutrasTaxasProduto() const;
    Currency ValorOutrasTaxasServico() const;
    Currency ValorOutrasTaxasTotal() const;
    TValor2 ValorOutrasTaxas;
    Currency ValorServico() const;
    Currency TotalProduto() const;
    Currency TotalProdutoSemIPI() const;
    TValor2 ValorServicoAdicional;
    TValor2 ValorFunRural;
    Currency ValorIPI() const;
    Currency TotalItensSemIPI() const;
    Currency GetTotalFreteItens() const;

    // Tax totals
    TValor2 BaseICMS;
    TValor2 ValorICMS;
    TValor2 BaseST;
    TValor2 ValorST;
    Currency BaseStCompra;
    Currency ValorStCompra;
    TValor2 ValorIsencaoICMS;
    Currency ValorFCP() const;
    Currency ValorICMSDesonerado() const;
    TValor2 BaseISS;
    TValor2 ValorISS;
    Currency ValorPisProduto() const;
    Currency ValorCofinsProduto() const;
    Currency ValorPisServico() const;
    Currency ValorCofinsServico() const;
    TValor2 ValorImpostoRetido;
    Currency ValorPisCofinsCsllRetido() const;
    TValor2 ValorPISRetido;
    TValor2 ValorCOFINSRetido;
    TValor2 ValorCSLLRetido;
    Currency BaseIIProduto() const;
    Currency ValorIIProduto() const;
    Currency ValorPISCreditoProduto() const;
    Currency ValorCOFINSCreditoProduto() const;
    Currency ValorAntiDumpingProduto() const;
    Currency ValorDespesasAduaneirasProduto() const;
    Currency ValorAFRMMProduto() const;
    TValor2 ValorDespesasAduaneiras;
    TValor2 ValorAFRMM;
    TValor2 BaseIRR;
    TValor2 ValorIRR;

    // Texts and service data
    TTextoCortado<4000> Observacao;
    TTextoCortado<4000> ObservacaoFiscal;
    std::unique_ptr<TDevolucaoDom> MotivoDevolucao;
    TTextoCortado<4000> MotivoCancelamento;
    std::unique_ptr<TOrderServico> OrderServico;
    std::string NumeroNFSe;
    int SATSerie = 0;
    int SATCFe = 0;

    void LiberaCompromissoRepetitivo() { CompromissoRepetitivo.reset(); }
    void LiberaConta() { Conta.reset(); }
    void LiberaEmitente() { Emitente.reset(); }
    void LiberaFatura() { Fatura.reset(); }
    void LiberaFinanceiroDom() { FinanceiroDom.reset(); }
    void LiberaMotivoDevolucao() { MotivoDevolucao.reset(); }
    void LiberaNaturezaFiscal() { NaturezaFiscal.reset(); }
    void LiberaNFEstorno() { NFEstorno.reset(); }
    void LiberaNFOrigem() { NFOrigem.reset(); }
    void LiberaUsuarioID() { UsuarioID.reset(); }
    void LiberaVendedorPrincipal() { VendedorPrincipal.reset(); }
    // Participante and Usuario are not the document's unless handed over through these.
    void AssumeParticipante(std::unique_ptr<TParceiro> Value);
    void AssumeUsuario(std::unique_ptr<TUsuario> Value);
    // The other plain pointers likewise: the document owns what is handed over here.
    void AssumeDestinatario(std::unique_ptr<TDestinatario> Value);
    void AssumeEnderecoDeFaturamento(std::unique_ptr<TEndereco> Value);
    void AssumeEnderecoDeCobranca(std::unique_ptr<TEndereco> Value);
    void AssumeEnderecoDeEntrega(std::unique_ptr<TEndereco> Value);
    void AssumeFrete(std::unique_ptr<TFrete> Value);
    void AssumeTabelaDePrecos(std::unique_ptr<TTabelaDePrecos> Value);
    void AssumeVendedor(std::unique_ptr<TUsuario> Value);
    void AssumeIndicador(std::unique_ptr<TParceiro> Value);
    void AssumeUnidadeDeNegocios(std::unique_ptr<TUnidadeDeNegocio> Value);
    // Hands the delivery address the document owns to the caller; EnderecoDeEntrega keeps pointing to it.
    std::unique_ptr<TEndereco> CedeEnderecoDeEntrega() { return std::move(FEnderecoDeEntregaProprio); }
    // Clear the reference; what was handed over is freed.
    void LiberaParceiro();
    void LiberaUsuario();
    void LimpaBonus() { ListaBonus.clear(); }
    void LimpaListaAutorizacoesXML() { AutorizacoesXML.Clear(); }
    void LimpaListaListaDocumentoFiscalReferenciado() { ListaDocumentoFiscalReferenciado.clear(); }

private:
    // The sum over the items that pass the filter.
    template <class Filtro, class Valor> Currency Soma(Filtro filtro, Valor valor) const;
    bool ExcecaoComplementar(Currency pSoma) const;
    bool SinalFixo() const { return Devolucao || ReimpressaoCFemNF || NFImportacao; }
    Currency ComSinalFixo(Currency pValor) const;

    std::unique_ptr<TListaDocEmitidoItem> FItens;
    std::unique_ptr<TParceiro> FParticipanteProprio;
    std::unique_ptr<TUsuario> FUsuarioProprio;
    std::unique_ptr<TDestinatario> FDestinatarioProprio;
    std::unique_ptr<TEndereco> FEnderecoDeFaturamentoProprio;
    std::unique_ptr<TEndereco> FEnderecoDeCobrancaProprio;
    std::unique_ptr<TEndereco> FEnderecoDeEntregaProprio;
    std::unique_ptr<TFrete> FFreteProprio;
    std::unique_ptr<TTabelaDePrecos> FTabelaDePrecosPropria;
    std::unique_ptr<TUsuario> FVendedorProprio;
    std::unique_ptr<TParceiro> FIndicadorProprio;
    std::unique_ptr<TUnidadeDeNegocio> FUnidadeDeNegociosPropria;
    TValor2 FTotalItens;
    TValor2 FTotalDocumento;
};

class TDocEmitidoHelper {
public:
    // pFilial + pSequen; empty when pFilial is empty.
    static std::string MontaChave(const std::string& pFilial, const std::string& pSequen);
    static void ZeraTotaisDocEmitido(TDocEmitido* pDocEmitido, bool pZeraPesoProd);
    // Adds the live items' taxes, fees and commissions to the document; optionally spreads
    // their weights over the freight volumes.
    static void SomaTotaisDocEmitido(TDocEmitido* pDocEmitido, bool pSomaPesoProd);
    // Raises one exception listing every problem found.
    static void ValidaDocEmitido(const TDocEmitido* pDocEmitido);
    // The taxes of the document computed by a tax engine of its own, handed to the caller; the
    // document is not changed. Built with the tax engine (shared/tax), which the caller links.
    static std::unique_ptr<TImpostos> CalculaImpostos(TDocEmitido* pDocEmitido, TConfiguracoes* pConfiguracoes,
                                                      TParametrosSistema* pParametrosSistema, bool pEfetuaRateios);
};
