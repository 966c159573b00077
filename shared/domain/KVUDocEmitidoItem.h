/*
 * Holds the data of one line of an issued document: goods, quantities, prices, taxes, costs and
 * where the line came from. Most of it is public fields that callers fill directly, with no check
 * on assignment and no recalculation of related fields. A few methods derive values from those
 * fields when called, so they should be read after prices, apportioned amounts and taxes are set.
 * The line points back to its document without owning it, and ValorLiquidoRateado follows that
 * pointer to choose its formula, so the document must outlive such calls. The static helper works
 * on plain texts and needs no line.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUEstoque.h"
#include "shared/domain/KVULote.h"
#include "shared/domain/KVUMedida.h"
#include "shared/domain/KVUProdutoServico.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/domain/KVUUsuarioID.h"
#include "shared/domain/KVUValorArredondado.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/taxrecords/KVUImpostosEstaduais.h"
#include "shared/taxrecords/KVUImpostosFederais.h"
#include "shared/taxrecords/KVUImpostosMunicipais.h"
#include "shared/taxrecords/KVUImpostosNaturezaProduto.h"

#include <memory>
#include <string>

using TValor4 = TValorArredondado<4>;

// The DAV item an issued item came from.
class TOrcamentoItemVinculado {
public:
    std::string FilialPedido;
    TEnumTipoPedido TipoPedido = TEnumTipoPedido::tpDAVNulo;
    // Left-padded with "0" to 8 characters (an item without an order reads "00000000").
    std::string NumeroPedido() const;
    // Keeps the text as given; the padding happens on reading, so setting "123" reads back as
    // "00000123".
    void SetNumeroPedido(const std::string& Value) { FNumeroPedido = Value; }
    // True when an order number was given (the stored text is not blank).
    bool TemNumeroPedido() const;
    int Item = 0;

private:
    // The unpadded text, which is what lets TemNumeroPedido tell a missing order from a number
    // made of zeros.
    std::string FNumeroPedido;
};

// The key holds the item's promotion flag: "T" when sold in promotion.
class TPromocao : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    TDateTime Validade;
    Currency Preco;
};

// The tint-fabrication order of an item.
class TFabricacaoTinta : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    int ID = 0;
    int NumeroItem = 0;
};

// One line of an issued document. Object references are absent until set; the ones kept in
// unique_ptr are owned, DocEmitido never is.
class TDocEmitidoItem : public TKorvelObject {
public:
    // Raises when pDocEmitido is given and is not an issued document.
    explicit TDocEmitidoItem(const std::string& pChave = std::string(), TKorvelObject* pDocEmitido = nullptr);
    // Overrides a virtual destructor, so a line deleted through a TKorvelObject pointer still
    // releases the objects it owns.
    ~TDocEmitidoItem() override;
    // Deleting the copy also leaves the class without an implicit move, so lines are handed around
    // by pointer.
    TDocEmitidoItem(const TDocEmitidoItem&) = delete;
    TDocEmitidoItem& operator=(const TDocEmitidoItem&) = delete;

    // Identity and quantities
    TKorvelObject* DocEmitido = nullptr;
    int NumeroItem = 0;
    int NumeroItemFiscal = 0;
    // Amounts start at zero, so a value that was not set cannot be told from a real zero.
    Currency Quantidade;
    Currency QuantidadeTributada;
    Currency EmbQtd;
    std::unique_ptr<TMedida> Unidade;
    std::unique_ptr<TMedida> UnidadeTributada;
    std::string Cfop;
    std::unique_ptr<TProdutoServico> Produto;
    int EmbOri = 0;
    TEnumTipoProduto TipoProduto = TEnumTipoProduto::tfMaterial;
    TEnumOrigemProduto OrigemProduto = TEnumOrigemProduto{};
    std::string ReferenciaVenda;
    // The stored EAN when it is a valid GTIN, else empty.
    std::string EAN() const;
    // Accepts any text without an error; an invalid code stays stored but reads back as empty
    // through EAN.
    void SetEAN(const std::string& Value) { FEAN = Value; }

    // State and history
    TEnumSituacaoItem Situacao = TEnumSituacaoItem::tfNormal;
    bool Estornado = false;
    TDateTime DataInclusao;
    TDateTime DataCancelamento;
    std::string CodigoExterno;
    std::string Assinatura;
    std::unique_ptr<TUsuarioID> UsuarioID;

    // Delivery and stock
    TEnumTipoEntrega TipoEntrega = TEnumTipoEntrega{};
    std::string Localizacao;
    TEnumEntregaFutura EntregaFutura = TEnumEntregaFutura{};
    TEnumPenAtu PenAtu = TEnumPenAtu::pnNulo;
    TEnumVinculoItem Vinculo = TEnumVinculoItem{};
    bool DevolucaoVinculada = false;
    bool Exportado = false;
    bool ExportadoFiscal = false;
    Currency OrigemQtd;
    Currency QuantidadeEntregaFut;
    Currency QuantidadePendente;
    TValor2 EstornoQtdPendente;
    bool Sugerido = false;
    int ConcorrenteChave = 0;
    TEnumLancaEstoque LancaEstoque = TEnumLancaEstoque{};
    // Null until a stock record is assigned, so check it before use.
    std::unique_ptr<TEstoque> Estoque;
    std::string NumeroExternoDep;
    std::string FilReserva;
    std::string FilDevolucao;

    // Kits, lots and special goods
    TEnumSitKit SitKit = TEnumSitKit::skNormal;
    bool ItemKitImpresso = false;
    int ItemHeaderKit = 0;
    std::unique_ptr<TLote> Lote;
    TValor2 ValorAbatimentoLote;
    std::string DescricaoItem;
    std::unique_ptr<TFabricacaoTinta> FabricacaoTinta;
    int CodigoANP = 0;
    std::string UFConsumoCombustivel;

    // Freight and import
    TValor2 ValorFrete;
    TValor2 ValorSeguro;
    TValor2 SubsidioDeFrete;
    TEnumSituacaoTransitoImportacao SituacaoTransitoImportacao =
        TEnumSituacaoTransitoImportacao::tiTransitoImportacaoNulo;
    // Held as the base class, so a caller needs a cast to reach more than TKorvelObject offers.
    std::unique_ptr<TKorvelObject> MercadoriaDI;
    TValor2 ValorAFRMM;
    TValor2 ValorAntiDumping;
    TValor2 ValorDespAduaneiras;
    Currency VlrUnitarioUSD;
    Currency PesoLiquido;
    std::string NumeroFCI;

    // Prices, discounts and surcharges
    double ValorUnitario = 0;
    // A double like the unit price above, unlike the totals. Nothing in this class multiplies it
    // by a quantity, so changing it leaves the totals as they were.
    double ValorUnitarioTributado = 0;
    Currency ValorOriginal;
    // The starting amount of ValorLiquidoRateado, which adds ValorIPI itself; including IPI here
    // would count it twice.
    TValor2 ValorTotalSemIPI;
    std::unique_ptr<TPromocao> Promocao;
    // Independent of Promocao: setting this neither creates that object nor changes the flag in
    // its key.
    bool Promocional = false;
    // Its sign does not matter to the methods that use it: 10 and -10 both lower the result by 10.
    TValor2 Desconto;
    TValor2 Acrescimo;
    // The line's share of the document's discount. It stays apart from Desconto because both net
    // calculations subtract the two; adding the share to Desconto as well would deduct it twice.
    TValor2 DocDescontoRateado;
    TValor2 DocAcrescimoRateado;
    Currency DescontoAcrescimoTotal() const;
    // Enters neither DescontoAcrescimoTotal nor ValorLiquidoRateado.
    TValor2 ValorJurosFlex;
    TValor2 OutrasTaxas;
    // Net amount of the line, rounded to two places. ICMS is added only when the document's nature
    // is an import; otherwise ST and its FCP are added instead. Freight, insurance and other fees
    // count in both cases.
    Currency ValorLiquidoRateado() const;
    // A stored value that ValorLiquidoRateado neither reads nor updates.
    Currency VlrLiqRatOriginal;
    TEnumFormadorPreco FormadorPreco = TEnumFormadorPreco{};
    int MotivoPrecoChave = 0;

    // Tax rules of the item, inputs of the tax engine
    std::unique_ptr<TImpostosEstaduais> ImpostosUFOrigem;
    std::unique_ptr<TImpostosEstaduais> ImpostosUFDestino;
    // Each line owns its tax records, so one record object cannot be assigned to two lines; each
    // needs its own.
    std::unique_ptr<TImpostosFederais> ImpostosFederais;
    std::unique_ptr<TImpostosMunicipais> ImpostosMunicipais;
    std::unique_ptr<TImpostosNaturezaProduto> ImpostosNaturezaProduto;

    // Numbered extra values
    TEnumTipoProduto001 Tipo001 = TEnumTipoProduto001{};
    TValor2 Tax001;
    TValor2 Tax002;
    TValor2 Vlr001;
    TValor2 Vlr002;

    // ICMS
    TEnumRegraTipoTributacao TipoTributacao = TEnumRegraTipoTributacao{};
    std::string CalSub;
    TEnumCalcSub CalculoST = TEnumCalcSub{};
    TValor2 BaseICMSIsento;
    TValor2 BaseICMSOutros;
    TValor2 ValorICMSIsencao;
    int SitTriChave = 0;
    Currency MVA;
    Currency AliquotaReducao;
    TValor2 BaseICMS;
    Currency AliquotaICMS;
    TValor2 ValorICMS;
    // ConverteCSTParaCSOSN reads characters 2 and 3, so a value passed to it needs the origin
    // digit in front, as in "060".
    std::string CST_ICMS;
    Currency BaseStCompra;
    Currency ValorStCompra;
    TValor2 ValorICMSCompra;
    bool RepasseSTInterestadual = false;
    TValor2 BaseST;
    TValor2 ValorST;
    Currency AliquotaReducaoBaseST;
    // May hold a percentage such as 18 or a factor such as 1.18. AliqICMSUFDestDecimal accepts
    // both, so code that reads the raw field must allow for both too.
    Currency AliquotaICMS_UFDestino;
    // The destination rate as a multiplying factor.
    Currency AliqICMSUFDestDecimal() const;
    std::string CESTChave;
    TEnumModalidadeBC ModalidadeBC = TEnumModalidadeBC::mbValorOperacao;
    TEnumModalidadeBCST ModalidadeBCST = TEnumModalidadeBCST::bsMargemValorAgregado;
    TValor2 ValorSTVinculoFuturo;
    TValor2 ValorICMSSemDiferimento;
    TValor2 PercentualDiferimento;
    TValor2 ValorICMSDiferido;

    // Poverty fund (FCP)
    TValor2 BaseFCP;
    TValor4 PercentualFCP;
    // Not part of ValorLiquidoRateado, which takes only the ST portion, ValorFcpST.
    TValor2 ValorFCP;
    TValor2 BaseFcpST;
    TValor4 PercentualFcpST;
    TValor2 ValorFcpST;
    TValor4 PercetualConsumidorST;
    TValor2 BaseFcpRetida;
    TValor4 PercentualFcpRetido;
    TValor2 ValorFcpRetido;

    // Effective ICMS and credits
    TValor2 AliquotaReducaoICMSEfetivo;
    TValor2 BaseICMSEfetivo;
    TValor2 AliquotaICMSEfetivo;
    TValor2 ValorICMSEfetivo;
    TValor2 ValorICMSCredito;
    TValor2 ValorICMSEstorno;
    std::string CodigoBeneficioFiscal;
    // Kept for information beside the other amounts; ValorLiquidoRateado does not subtract it.
    TValor2 ValorICMSDesonerado;
    TEnumMotivoDesoneracao MotivoDesoneracao = TEnumMotivoDesoneracao{};

    // IPI
    TValor2 BaseIPI;
    // A percentage, where 10 means ten percent. Unlike the destination ICMS rate, it is not
    // recognised as a ready factor: 1.5 gives 1.015.
    Currency AliquotaIPI;
    Currency AliquotaIPIDecimal() const;
    TValor2 ValorIPI;
    std::string CST_IPI;
    // Valid only in combination with CST_IPI, so a change to either calls for ValidaCodEnqIPI
    // again; assignment checks nothing.
    std::string CodEnqIPI;
    // This rate and the two Calc amounts below form a separate set: AliquotaIPIDecimal and
    // ValorLiquidoRateado use AliquotaIPI and ValorIPI.
    Currency AliquotaIPICalc;
    TValor2 BaseIPICalc;
    TValor2 ValorIPICalc;
    Currency ValorFilialDestino;
    TValor2 ValorIPITransf;

    // PIS and COFINS
    TValor2 BasePIS;
    Currency AliquotaPIS;
    TValor2 ValorPIS;
    std::string CST_PIS;
    TValor2 AliquotaPISPorValor;
    TEnumNatCredPISCOFINS NatCredPISCOFINS = TEnumNatCredPISCOFINS::ncNulo;
    Currency QuantidadeMPB;
    TValor2 BaseCOFINS;
    Currency AliquotaCOFINS;
    TValor2 ValorCOFINS;
    std::string CST_COFINS;
    TValor2 AliquotaCOFINSPorValor;

    // ISS and retentions
    TValor2 BaseISS;
    TValor2 AliquotaISS;
    TValor2 ValorISS;
    TEnumSitTributISSQN SituacaoISS = TEnumSitTributISSQN{};
    TEnumExigibilidadeISS ExigibilidadeISSQN = TEnumExigibilidadeISS::TEnumExigibilidadeISS_Nulo;
    TValor2 BaseRetencao;
    TValor2 AliquotaPISRetido;
    TValor2 AliquotaCOFINSRetido;
    TValor2 AliquotaCSLLRetido;
    // The retained amounts are not deducted by ValorLiquidoRateado.
    TValor2 ValorPISRetido;
    TValor2 ValorCOFINSRetido;
    TValor2 ValorCSLLRetido;

    // Import taxes
    TValor2 BaseII;
    Currency AliquotaII;
    TValor2 ValorII;
    TValor2 ValorPISCredito;
    Currency AliquotaPISCredito;
    TValor2 ValorCOFINSCredito;
    Currency AliquotaCOFINSCredito;
    TValor2 ValorIOF;

    // Interstate sharing (DIFAL)
    TValor2 BaseICMSDestino;
    TValor2 PercentualFundoPobrezaDest;
    Currency AliquotaPartilhaICMSDest;
    Currency AliquotaPartilhaICMSInter;
    TValor2 PercentualPartilhaICMSDest;
    TValor2 ValorICMSFundoPobrezaDest;
    TValor2 ValorICMSDest;
    TValor2 ValorICMSOri;
    TValor2 AliquotaBCOperProp;

    // Approximate taxes and other taxes
    TValor2 ImpostosTotaisIBPT;
    // The total above and its three parts are stored separately and nothing here adds them up, so
    // whoever changes one must update the others.
    TValor2 ImpostosFederaisIBPT;
    TValor2 ImpostosEstaduaisIBPT;
    TValor2 ImpostosMunicipaisIBPT;
    TValor2 AliquotaIRRF;
    TValor2 ValorIRRF;
    TValor2 AliquotaCreditoSimples;
    TValor2 ValorCreditoSimples;

    // Costs and margins
    int OrdemCM = 0;
    Currency QuantidadeCM;
    Currency TotalCM;
    Currency TotalCMG;
    Currency SaldoCM;
    Currency ValorCustoMedioFiscal;
    Currency ValorCustoUltEnt;
    Currency ValorCustoSimulado;
    Currency PercentualLucro;
    Currency ValorCustoProduto;
    TValor2 ValorContribuicaoSocial;
    TValor2 ValorDespesasOper;
    TValor2 ValorDespesasOperFixas;
    TValor2 ValorLucro;
    TValor2 ValorCustoMarkup;

    // Commission
    std::unique_ptr<TUsuario> Vendedor;
    TValor2 ValorComissao;
    TValor2 ValorComissaoIndicador;
    TValor2 ValorComissaoProSug;

    // Origin
    std::unique_ptr<TKorvelObject> Origem;
    int OrigemItem = 0;
    // Created by the constructor, unlike the other owned objects, so a non-null pointer does not
    // mean that an order is linked; ask TemNumeroPedido.
    std::unique_ptr<TOrcamentoItemVinculado> OrcamentoItemVinculado;
    std::unique_ptr<TKorvelObject> OrigemCompra;
    int OrigemItemCompra = 0;
    std::string Observacao;

    // Frees the object at once and leaves null, so pointers taken from it earlier become invalid.
    // Calling it again does nothing.
    void LiberaEstoque() { Estoque.reset(); }
    // Removes only the salesperson; the commission amounts of the line stay as they are.
    void LiberaVendedor() { Vendedor.reset(); }
    void LiberaUsuarioID() { UsuarioID.reset(); }

private:
    // The text as it was set, possibly with a wrong check digit; read it through EAN to get only
    // valid codes.
    std::string FEAN;
};

// Stateless functions for line keys and tax codes, callable before a line exists.
class TDocEmitidoItemHelper {
public:
    // Joins the parts without a separator or padding, so the first two need a fixed width to keep
    // keys distinct: "12" with item 3 and "1" with item 23 would end alike. An empty branch gives
    // an empty key.
    static std::string MontaChave(const std::string& pFilial, const std::string& pSequen, int pNumite);
    // An unknown CSOSN gives "090", whereas the opposite conversion answers an unknown CST with an
    // empty text. The two are not inverses: "203" becomes "030", which converts back to "103".
    static std::string ConverteCSOSNParaCST(const std::string& pCsosn);
    static std::string ConverteCSTParaCSOSN(const std::string& pCst, bool pPermiteCredito);
    // The valid classification codes of an IPI CST, bounds between double quotes.
    static std::string GetFaixaCodEnqIPI(const std::string& pCST);
    // Both parameters are strings, so swapping them compiles; the CST comes first. Blanks around
    // the classification code are ignored, but not around the CST. For example, "04" with "050" is
    // valid because 50 lies within 1 to 99.
    static bool ValidaCodEnqIPI(const std::string& pCST, const std::string& pCENQ);
};

// GTIN-8, -12, -13 or -14 with a right GS1 check digit.
bool GtinDigitoValido(const std::string& pCodigo);
