// The KV_IVE item of an issued document: its column table and the product re-resolution done before binding it.
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/dataaccess/KVUProdutoServicoDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO_colunas.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDeclaracaoImportacao.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoItem.h"

#include <array>
#include <cmath>

namespace docemitidosave {

namespace {

using C = TContextoItem;
using V = TValorColuna;
// Short name for the rule that turns a zero value into NULL. Rows of the table without it send the
// zero itself, so adding or dropping it changes what queries on that column find.
constexpr TNuloColuna Zero = TNuloColuna::QuandoZero;

// Gives the origin document only when it is an issued document that already has a sequence; a
// missing origin or one of another type comes out as null as well, since the cast yields null.
// FILORI, NUMORI and ITEORI all go through this function, so they are filled together, or the two
// texts stay empty and the item number is NULL.
const TDocEmitido* Origem(const C& c) {
    const auto* origem = dynamic_cast<const TDocEmitido*>(c.Item.Origem.get());
    return origem && !origem->Sequen.empty() ? origem : nullptr;
}

// Null when the item has no import goods or they are of another type. The four columns that use it
// then get empty texts (FILOIP, SEQOIP) and NULL numbers (NUMADI, SEQMER).
const TMercadoriaDI* MercadoriaDI(const C& c) {
    return dynamic_cast<const TMercadoriaDI*>(c.Item.MercadoriaDI.get());
}

// The item's own seller wins; a missing seller or a blank key falls back to the document's user,
// and without a user the key is empty. Trimming serves only the blank test: the key is returned as
// it stands, because FILVDD takes its first three characters and CODVDD the rest, and removing
// leading spaces would shift that split.
std::string ChaveVendedor(const C& c) {
    if (c.Item.Vendedor && !Trim(c.Item.Vendedor->Chave).empty())
        return c.Item.Vendedor->Chave;
    return c.Doc.Usuario ? c.Doc.Usuario->Chave : std::string();
}

// |value / quantity| (the value alone without a positive quantity), rounded to 4 places.
double Unitario(double pValor, Currency pQuantidade) {
    // The sign is dropped, so a return has a positive unit price: -10 over 4 gives 2.5, and 10
    // over 3 gives 3.3333. With a quantity of zero or less there is no division and -10 gives 10.
    const double q = pQuantidade.ToDouble();
    return ArredondaValor(std::fabs(q > 0 ? pValor / q : pValor), 4);
}

double ValorOriginal(const C& c) {
    double valor = c.VlrMov.ToDouble();
    // Takes the IPI out of the moved value before the unit price is worked out; a divisor that is
    // not positive is skipped, which also rules out a division by zero. With a divisor of 1.1, a
    // moved value of 110 and a quantity of 4, the value falls to 100 and the result is 25.
    const double ipi = c.Item.AliquotaIPIDecimal().ToDouble();
    if (ipi > 0)
        valor /= ipi;
    return Unitario(valor, c.Item.Quantidade);
}

// The item's share of the document's discount or surcharge, by the first matching case.
Currency DescontoRateado(const C& c) {
    // A coupon ignores the sign the discount was stored with: a surcharge of 2 with a discount of
    // 5 or of -5 gives -3 either way. This test comes first, so a coupon that is also a return is
    // handled here and not by the next case.
    if (c.Doc.Modelo == TEnumModeloDocumento::mdCupomFiscal)
        return Currency(c.Item.DocAcrescimoRateado) - Abs(c.Item.DocDescontoRateado);
    // Here the stored signs count, so the two are simply added: a surcharge of 2 with a discount
    // of -5 gives -3, while a discount of 5 gives 7.
    if (c.Doc.Devolucao || c.Doc.ReimpressaoCFemNF)
        return Currency(c.Item.DocAcrescimoRateado) + Currency(c.Item.DocDescontoRateado);
    // An import uses the same total as an ordinary sale with the sign turned round; a total of -3
    // is written as 3.
    if (c.Importacao)
        return -c.Item.DescontoAcrescimoTotal();
    return c.Item.DescontoAcrescimoTotal();
}

// For returns and reprinted coupons the result comes from the stored original amount, with its
// sign set afresh: 50 or -50 becomes -50 on a return and 50 on a reprint. A document flagged as
// both counts as a return. Other documents use the calculated net value, negated for an import.
// Unlike DescontoRateado, there is no separate case for the coupon model.
Currency LiquidoRateado(const C& c) {
    if (c.Doc.Devolucao || c.Doc.ReimpressaoCFemNF) {
        const Currency original = Abs(c.Item.VlrLiqRatOriginal);
        return c.Doc.Devolucao ? -original : original;
    }
    return c.Importacao ? -c.Item.ValorLiquidoRateado() : c.Item.ValorLiquidoRateado();
}

// The insert's column list, its parameter list and the bound values all come from these rows, so a
// column is added or removed here once and the three stay in step. The rules capture nothing and
// read only the context, which therefore has to be complete before binding starts. The last four
// rows must remain the effective-ICMS ones, because ColunasItem drops them by cutting the end of
// the table; a new column belongs above REDEFE.
const auto Colunas = std::to_array<TColunaSQL<C>>({
    {"CODFIL", [](const C& c) -> V { return c.Doc.Filial; }},
    {"SEQUEN", [](const C& c) -> V { return c.Doc.Sequen; }},
    {"NUMITE", [](const C& c) -> V { return c.Item.NumeroItem >= 1 ? c.Item.NumeroItem : c.Contador; }},
    {"LANEST", [](const C& c) -> V { return TEnum::LancaEstoqueToStr(c.Item.LancaEstoque); }},
    {"TIPPRO", [](const C& c) -> V { return TEnum::TipoProdutoToStr(c.Item.TipoProduto); }},
    {"VINCUL", [](const C& c) -> V { return TEnum::VinculoItemToStr(c.Item.Vinculo); }},
    {"FILMAT", [](const C& c) -> V { return c.Item.Produto ? c.Item.Produto->Filmat : ""; }},
    {"CODMAT", [](const C& c) -> V { return c.Item.Produto ? c.Item.Produto->Codmat : ""; }},
    {"CODCOR", [](const C& c) -> V { return c.Item.Produto ? IntToStr(c.Item.Produto->Codcor) : ""; }},
    {"CODTAM", [](const C& c) -> V { return c.Item.Produto ? IntToStr(c.Item.Produto->Codtam) : ""; }},
    {"VEN_DATHOR", [](const C& c) -> V { return c.Doc.DataHora; }, Zero},
    {"QTDMOV", [](const C& c) -> V { return c.Item.Quantidade; }},
    {"VLRMOV", [](const C& c) -> V { return c.VlrMov; }},
    {"EXPORT", [](const C&) -> V { return "F"; }},
    {"TIP001", [](const C& c) -> V { return c.Servico ? "S" : "M"; }},
    {"FILORI", [](const C& c) -> V { return Origem(c) ? Origem(c)->Filial.Texto() : ""; }},
    {"NUMORI", [](const C& c) -> V { return Origem(c) ? Origem(c)->Sequen.Texto() : ""; }},
    {"ITEORI", [](const C& c) -> V { return Origem(c) ? V(c.Item.OrigemItem) : V::Nulo<int>(); }},
    {"TAX001", [](const C& c) -> V { return c.Servico ? Currency(c.Item.AliquotaISS) : c.Item.AliquotaICMS; }},
    {"VLR001", [](const C& c) -> V { return c.Servico ? c.Item.ValorISS : c.Item.ValorICMS; }},
    {"TAX002", [](const C& c) -> V { return c.Servico ? Currency(c.Item.Tax002) : c.Item.AliquotaIPI; }},
    {"VLR002", [](const C& c) -> V { return c.Servico ? c.Item.Vlr002 : c.Item.ValorIPI; }},
    {"REDITE", [](const C& c) -> V { return c.Item.AliquotaReducao; }},
    {"COMISS", [](const C& c) -> V { return c.Item.ValorComissao; }},
    {"EMBQTD", [](const C& c) -> V { return c.Item.EmbQtd; }},
    // the package sold (its size code); NULL for a sale in base units
    {"EMBORI", [](const C& c) -> V { return c.Item.EmbOri; }, Zero},
    {"NUMEXT", [](const C& c) -> V { return c.Item.CodigoExterno; }},
    {"CODMUL", [](const C& c) -> V { return c.Item.Estoque ? StrParaIntPadrao(c.Item.Estoque->Chave, 0) : 0; }},
    {"ICMTIP", [](const C& c) -> V { return TEnum::TipoTributacaoToStr(c.Item.TipoTributacao); }},
    {"SITKIT", [](const C& c) -> V { return TEnum::SitKitToStr(c.Item.SitKit); }},
    {"SITMOV", [](const C& c) -> V { return TEnum::SituacaoItemToStr(c.Item.Situacao); }},
    {"ORD_CM", [](const C&) -> V { return 0; }},
    {"QTD_CM", [](const C& c) -> V { return c.Item.Quantidade; }},
    {"FILVDD", [](const C& c) -> V { return FilialDaChave(ChaveVendedor(c)); }},
    {"CODVDD", [](const C& c) -> V { return CodigoDaChave(ChaveVendedor(c)); }},
    {"SEQFIL", [](const C&) -> V { return ""; }},
    {"FILBIC", [](const C&) -> V { return ""; }},
    {"NATFIS", [](const C& c) -> V { return c.Item.Cfop; }},
    {"VLRISS", [](const C& c) -> V { return c.Item.ValorISS; }},
    {"VLRIRR", [](const C& c) -> V { return c.Item.ValorIRRF; }},
    {"TAXIRR", [](const C& c) -> V { return c.Item.AliquotaIRRF; }},
    {"TAXISS", [](const C& c) -> V { return c.Item.AliquotaISS; }},
    {"TOT_CM", [](const C&) -> V { return Currency(); }},
    {"TOTCMG", [](const C&) -> V { return Currency(); }},
    {"SAL_CM", [](const C&) -> V { return Currency(); }},
    {"CALSUB", [](const C& c) -> V { return c.Item.CalSub.empty() ? "D" : c.Item.CalSub; }},
    {"VLRDES",
     [](const C& c) -> V {
         // With fixed signs or on an import, the stored signs are trusted to carry the direction:
         // a surcharge of 1 and a discount of -5 give -4. Otherwise the discount is always
         // subtracted, so 1 with either 5 or -5 gives -4. Imports are summed here, whereas
         // DescontoRateado negates their total.
         return c.SinalFixo || c.Importacao ? Currency(c.Item.Acrescimo) + Currency(c.Item.Desconto)
                                            : Currency(c.Item.Acrescimo) - Abs(c.Item.Desconto);
     }},
    {"SITTRI", [](const C& c) -> V { return c.Item.SitTriChave; }, Zero},
    {"DEVVIN", [](const C& c) -> V { return BoolParaTF(c.Item.DevolucaoVinculada); }},
    {"FILRCT", [](const C&) -> V { return ""; }},
    {"SEQRCT", [](const C&) -> V { return ""; }},
    {"QTDPRE", [](const C&) -> V { return Currency(); }},
    {"FILDOU", [](const C&) -> V { return ""; }},
    {"SEQDOU", [](const C&) -> V { return ""; }},
    {"BASICM", [](const C& c) -> V { return c.Item.BaseICMS; }},
    {"VLRICM", [](const C& c) -> V { return c.Item.ValorICMS; }},
    {"QTDFUT", [](const C& c) -> V { return c.Item.QuantidadeEntregaFut; }, Zero},
    // 0 is kept: "QTDPEN < QTDMOV" must still find an item with nothing pending
    {"QTDPEN", [](const C& c) -> V { return c.Item.QuantidadePendente; }},
    {"FLGFUT", [](const C& c) -> V { return TEnum::EntregaFuturaToStr(c.Item.EntregaFutura); }},
    {"SIGNAT", [](const C&) -> V { return 1; }},
    {"VLRUNI", [](const C& c) -> V { return Unitario(c.VlrMov.ToDouble(), c.Item.Quantidade); }},
    {"IMPKIT", [](const C& c) -> V { return BoolParaTF(c.Item.ItemKitImpresso); }},
    {"ISEICM", [](const C& c) -> V { return c.Item.BaseICMSIsento; }},
    {"OUTICM", [](const C& c) -> V { return c.Item.BaseICMSOutros; }},
    {"PROMOC",
     [](const C& c) -> V {
         // Being linked to a promotion is not enough: a blank key or the key "F" still counts as
         // no promotion. The null test has to come first, as the other two read through the
         // pointer.
         const TPromocao* p = c.Item.Promocao.get();
         return BoolParaTF(p && !Trim(p->Chave).empty() && p->Chave != "F");
     }},
    {"VLRORI", [](const C& c) -> V { return ValorOriginal(c); }},
    {"SITIPI", [](const C& c) -> V { return c.Item.CST_IPI; }},
    {"BASIPI", [](const C& c) -> V { return c.Item.BaseIPI; }},
    {"VLRIPI", [](const C& c) -> V { return c.Item.ValorIPI; }},
    {"BASISS", [](const C& c) -> V { return c.Item.BaseISS; }},
    {"SITPIS", [](const C& c) -> V { return c.Item.CST_PIS; }},
    {"PERPIS", [](const C& c) -> V { return c.Item.AliquotaPIS; }},
    {"BASPIS", [](const C& c) -> V { return c.Item.BasePIS; }},
    {"VLRPIS", [](const C& c) -> V { return c.Item.ValorPIS; }},
    {"SITCOF", [](const C& c) -> V { return c.Item.CST_COFINS; }},
    {"PERCOF", [](const C& c) -> V { return c.Item.AliquotaCOFINS; }},
    {"BASCOF", [](const C& c) -> V { return c.Item.BaseCOFINS; }},
    {"VLRCOF", [](const C& c) -> V { return c.Item.ValorCOFINS; }},
    {"TAXICM", [](const C& c) -> V { return c.Item.AliquotaICMS; }},
    {"TAXIPI", [](const C& c) -> V { return c.Item.AliquotaIPI; }},
    {"PENATU", [](const C& c) -> V { return TEnum::PenAtuToStr(c.Item.PenAtu); }},
    {"ESTPEN", [](const C& c) -> V { return c.Item.EstornoQtdPendente; }, Zero},
    {"PREFIS", [](const C&) -> V { return Currency(); }},
    {"CODCST", [](const C& c) -> V { return c.Item.CST_ICMS; }},
    {"NUMEXT_DEP", [](const C& c) -> V { return c.Item.NumeroExternoDep; }},
    {"MVAVEN", [](const C& c) -> V { return c.Item.MVA; }},
    {"OUTTAX", [](const C& c) -> V { return c.Item.OutrasTaxas; }},
    {"INDREP", [](const C& c) -> V { return BoolParaTF(c.Item.RepasseSTInterestadual); }},
    {"CODORI", [](const C& c) -> V { return TEnum::OrigemProdutoToInt(c.Item.OrigemProduto); }},
    {"PEROPP", [](const C& c) -> V { return c.Item.AliquotaBCOperProp; }},
    {"BAS_ST_COM", [](const C& c) -> V { return c.Item.BaseStCompra; }},
    {"VLR_ST_COM", [](const C& c) -> V { return c.Item.ValorStCompra; }},
    {"ALISIM", [](const C& c) -> V { return c.Item.AliquotaCreditoSimples; }},
    {"VLRSIM", [](const C& c) -> V { return c.Item.ValorCreditoSimples; }},
    {"BASUBS", [](const C& c) -> V { return c.Item.BaseST; }},
    {"SUBSTT", [](const C& c) -> V { return c.Item.ValorST; }},
    {"SITISS", [](const C& c) -> V { return c.Servico ? "N" : ""; }},
    {"CODEAN", [](const C& c) -> V { return c.Item.EAN(); }},
    {"REDSUB", [](const C& c) -> V { return c.Item.AliquotaReducaoBaseST; }},
    {"ICMINT", [](const C& c) -> V { return c.Item.AliqICMSUFDestDecimal(); }},
    {"DESRAT", [](const C& c) -> V { return DescontoRateado(c); }},
    {"VLRFRE", [](const C& c) -> V { return c.Item.ValorFrete; }},
    {"VLRSEG", [](const C& c) -> V { return c.Item.ValorSeguro; }},
    {"VLRLIQRAT", [](const C& c) -> V { return LiquidoRateado(c); }},
    {"ALIPISVLR", [](const C& c) -> V { return c.Item.AliquotaPISPorValor; }},
    {"ALICOFVLR", [](const C& c) -> V { return c.Item.AliquotaCOFINSPorValor; }},
    {"DESICM", [](const C& c) -> V { return c.Item.ValorICMSIsencao; }},
    {"QTDMPB", [](const C& c) -> V { return c.Item.QuantidadeMPB; }},
    {"KITORI", [](const C&) -> V { return V::Nulo<int>(); }},
    {"CODABA", [](const C&) -> V { return ""; }},
    {"NATBCC", [](const C& c) -> V { return TEnum::NatCredPISCOFINSToStr(c.Item.NatCredPISCOFINS); }},
    {"FILICOORI", [](const C& c) -> V { return c.Item.OrigemCompra ? Copy(c.Item.OrigemCompra->Chave, 1, 3) : ""; }},
    {"SEQICOORI", [](const C& c) -> V { return c.Item.OrigemCompra ? Copy(c.Item.OrigemCompra->Chave, 4, 10) : ""; }},
    {"NUMICOORI", [](const C& c) -> V { return c.Item.OrigemCompra ? c.Item.OrigemItemCompra : 0; }, Zero},
    {"VLRIBP", [](const C& c) -> V { return c.Item.ImpostosTotaisIBPT; }},
    {"FILLOT", [](const C& c) -> V { return c.Item.Lote ? c.Item.Lote->Filial() : ""; }},
    {"SEQLOT", [](const C& c) -> V { return c.Item.Lote ? c.Item.Lote->Sequen() : ""; }},
    {"SUBFRE", [](const C& c) -> V { return c.Item.SubsidioDeFrete; }},
    {"COMIND", [](const C& c) -> V { return c.Item.ValorComissaoIndicador; }},
    {"VLRFLX", [](const C& c) -> V { return c.Item.ValorJurosFlex; }},
    {"SUBSTT_FUT", [](const C& c) -> V { return c.Item.ValorSTVinculoFuturo; }},
    {"FILBSC", [](const C& c) -> V { return c.Item.FabricacaoTinta ? c.Item.FabricacaoTinta->Filial : ""; }},
    {"ID_BSC",
     [](const C& c) -> V { return c.Item.FabricacaoTinta ? V(c.Item.FabricacaoTinta->ID) : V::Nulo<int>(); }},
    {"ITECSC", [](const C& c) -> V { return c.Item.FabricacaoTinta ? c.Item.FabricacaoTinta->NumeroItem : 0; }, Zero},
    {"CODMOT", [](const C& c) -> V { return c.Item.MotivoPrecoChave; }, Zero},
    {"CODCNC", [](const C& c) -> V { return c.Item.ConcorrenteChave; }, Zero},
    {"ITEFIS", [](const C& c) -> V { return c.Item.NumeroItemFiscal >= 1 ? c.Item.NumeroItemFiscal : c.Contador; }},
    {"ESTORN", [](const C& c) -> V { return BoolParaTF(c.Item.Estornado); }},
    {"DESITE", [](const C& c) -> V { return Copy(c.Item.DescricaoItem, 1, 30); }},
    {"VLRABA", [](const C& c) -> V { return c.Item.ValorAbatimentoLote; }},
    {"FILRES", [](const C& c) -> V { return c.Item.FilReserva; }},
    {"VLRIBPFED", [](const C& c) -> V { return c.Item.ImpostosFederaisIBPT; }},
    {"VLRIBPEST", [](const C& c) -> V { return c.Item.ImpostosEstaduaisIBPT; }},
    {"VLRIBPMUN", [](const C& c) -> V { return c.Item.ImpostosMunicipaisIBPT; }},
    {"PROSUG", [](const C& c) -> V { return BoolParaTF(c.Item.Sugerido); }},
    {"VLRCOMSUG", [](const C& c) -> V { return c.Item.ValorComissaoProSug; }},
    {"TAXIPICAL", [](const C& c) -> V { return c.Item.AliquotaIPICalc; }},
    {"BASIPICAL", [](const C& c) -> V { return c.Item.BaseIPICalc; }},
    {"VLRIPICAL", [](const C& c) -> V { return c.Item.ValorIPICalc; }},
    {"VLRFILDES", [](const C& c) -> V { return c.Item.ValorFilialDestino; }},
    {"IPITRA", [](const C& c) -> V { return c.Item.ValorIPITransf; }},
    {"CUSREP_FREFIS", [](const C& c) -> V { return c.Item.ValorCustoUltEnt; }},
    {"CUSMED_FIS", [](const C& c) -> V { return c.Item.ValorCustoMedioFiscal; }},
    {"CUSSIM", [](const C& c) -> V { return c.Item.ValorCustoSimulado; }},
    {"CUSPRO", [](const C& c) -> V { return c.Item.ValorCustoProduto; }},
    {"VLRSOC", [](const C& c) -> V { return c.Item.ValorContribuicaoSocial; }},
    {"VLROPE", [](const C& c) -> V { return c.Item.ValorDespesasOper; }},
    {"VLROPEFIX", [](const C& c) -> V { return c.Item.ValorDespesasOperFixas; }},
    {"VLRLUC", [](const C& c) -> V { return c.Item.ValorLucro; }},
    {"PERLUC", [](const C& c) -> V { return c.Item.PercentualLucro; }},
    {"CUSMAR", [](const C& c) -> V { return c.Item.ValorCustoMarkup; }},
    {"FILDEV", [](const C& c) -> V { return c.Item.FilDevolucao; }},
    {"EXPFIS", [](const C& c) -> V { return BoolParaTF(c.Item.ExportadoFiscal); }},
    {"FRMPRE", [](const C& c) -> V { return TEnum::FormadorPrecoToStr(c.Item.FormadorPreco); }},
    {"PERFCPDES", [](const C& c) -> V { return c.Item.PercentualFundoPobrezaDest; }},
    {"VLRICMFCP", [](const C& c) -> V { return c.Item.ValorICMSFundoPobrezaDest; }},
    {"VLRICMDES", [](const C& c) -> V { return c.Item.ValorICMSDest; }},
    {"VLRICMORI", [](const C& c) -> V { return c.Item.ValorICMSOri; }},
    {"CODCES", [](const C& c) -> V { return c.Item.CESTChave; }},
    {"CODENQ", [](const C& c) -> V { return StrParaIntPadrao(c.Item.CodEnqIPI, 0); }, Zero},
    {"BASICMDES", [](const C& c) -> V { return c.Item.BaseICMSDestino; }},
    {"PERPARICM", [](const C& c) -> V { return c.Item.PercentualPartilhaICMSDest; }},
    {"ICMINTDES", [](const C& c) -> V { return c.Item.AliquotaPartilhaICMSDest; }},
    {"TAXICMDES", [](const C& c) -> V { return c.Item.AliquotaPartilhaICMSInter; }},
    {"FILOIP", [](const C& c) -> V { return MercadoriaDI(c) ? MercadoriaDI(c)->Codfil : ""; }},
    {"SEQOIP", [](const C& c) -> V { return MercadoriaDI(c) ? MercadoriaDI(c)->Sequen : ""; }},
    {"NUMADI", [](const C& c) -> V { return MercadoriaDI(c) ? V(MercadoriaDI(c)->Numite) : V::Nulo<int>(); }},
    {"SEQMER",
     [](const C& c) -> V { return MercadoriaDI(c) ? V(MercadoriaDI(c)->NumeroSequencial) : V::Nulo<int>(); }},
    {"BAS_II", [](const C& c) -> V { return c.Item.BaseII; }},
    {"VLR_II", [](const C& c) -> V { return c.Item.ValorII; }},
    {"VLRADU", [](const C& c) -> V { return c.Item.ValorDespAduaneiras; }},
    {"VLRANT", [](const C& c) -> V { return c.Item.ValorAntiDumping; }},
    {"TRAIMP", [](const C& c) -> V { return TEnum::SituacaoTransitoImportacaoToStr(c.Item.SituacaoTransitoImportacao); }},
    {"PERPISCRE", [](const C& c) -> V { return c.Item.AliquotaPISCredito; }},
    {"VLRPISCRE", [](const C& c) -> V { return c.Item.ValorPISCredito; }},
    {"PERCOFCRE", [](const C& c) -> V { return c.Item.AliquotaCOFINSCredito; }},
    {"VLRCOFCRE", [](const C& c) -> V { return c.Item.ValorCOFINSCredito; }},
    {"VLRAFR", [](const C& c) -> V { return c.Item.ValorAFRMM; }},
    {"BASCOFRET", [](const C& c) -> V { return c.Item.BaseRetencao; }},
    {"TAXPISRET", [](const C& c) -> V { return c.Item.AliquotaPISRetido; }},
    {"TAXCOFRET", [](const C& c) -> V { return c.Item.AliquotaCOFINSRetido; }},
    {"TAXSOCRET", [](const C& c) -> V { return c.Item.AliquotaCSLLRetido; }},
    {"VLRPISRET", [](const C& c) -> V { return c.Item.ValorPISRetido; }},
    {"VLRCOFRET", [](const C& c) -> V { return c.Item.ValorCOFINSRetido; }},
    {"VLRSOCRET", [](const C& c) -> V { return c.Item.ValorCSLLRetido; }},
    {"BASFCP", [](const C& c) -> V { return c.Item.BaseFCP; }},
    {"PERFCP", [](const C& c) -> V { return c.Item.PercentualFCP; }},
    {"VLRFCP", [](const C& c) -> V { return c.Item.ValorFCP; }},
    {"PERCON_ST", [](const C& c) -> V { return c.Item.PercetualConsumidorST; }},
    {"BASFCP_ST", [](const C& c) -> V { return c.Item.BaseFcpST; }},
    {"PERFCP_ST", [](const C& c) -> V { return c.Item.PercentualFcpST; }},
    {"VLRFCP_ST", [](const C& c) -> V { return c.Item.ValorFcpST; }},
    {"BASFCP_RET", [](const C& c) -> V { return c.Item.BaseFcpRetida; }},
    {"PERFCP_RET", [](const C& c) -> V { return c.Item.PercentualFcpRetido; }},
    {"VLRFCP_RET", [](const C& c) -> V { return c.Item.ValorFcpRetido; }},
    {"CODFCI", [](const C& c) -> V { return c.Item.NumeroFCI; }},
    {"VLRICM_COM", [](const C& c) -> V { return c.Item.ValorICMSCompra; }},
    {"VLRICM_CRE", [](const C& c) -> V { return c.Item.ValorICMSCredito; }, Zero},
    {"VLRICM_EST", [](const C& c) -> V { return c.Item.ValorICMSEstorno; }, Zero},
    {"CODBEN", [](const C& c) -> V { return c.Item.CodigoBeneficioFiscal; }},
    {"VLRDESON", [](const C& c) -> V { return c.Item.ValorICMSDesonerado; }},
    {"MOTDESON", [](const C& c) -> V { return TEnum::MotivoDesoneracaoToInt(c.Item.MotivoDesoneracao); }, Zero},
    {"PERDIF", [](const C& c) -> V { return c.Item.PercentualDiferimento; }},
    {"VLRDIF", [](const C& c) -> V { return c.Item.ValorICMSDiferido; }},
    // Only with the feature "ICMSEFET".
    {"REDEFE", [](const C& c) -> V { return c.Item.AliquotaReducaoICMSEfetivo; }},
    {"BASEFE", [](const C& c) -> V { return c.Item.BaseICMSEfetivo; }},
    {"PEREFE", [](const C& c) -> V { return c.Item.AliquotaICMSEfetivo; }},
    {"VLREFE", [](const C& c) -> V { return c.Item.ValorICMSEfetivo; }},
});

// How many rows ColunasItem cuts from the end of the table. It has to equal the number of
// effective-ICMS rows there, or ordinary columns would be lost or optional ones sent when the
// feature is off.
constexpr size_t ColunasICMSEfetivo = 4;
// Stops the build when a row is added or lost without this number being changed too. It checks the
// count alone, so rows in the wrong order still pass.
static_assert(Colunas.size() == 208);

// Empty means no product at all or a product lacking both codes. One with only a single code
// filled is not empty, which is looser than the test ResolveProduto applies before accepting a
// product it found.
bool Vazio(const TProdutoServico* p) {
    return !p || (p->Filmat.empty() && p->Codmat.empty());
}

} // namespace

// Yields all 208 rows with the feature and the first 204 without it. The span is only a view of
// the table, which lives as long as the program, so callers may hold on to it.
std::span<const TColunaSQL<TContextoItem>> ColunasItem(bool pICMSEfetivo) {
    return std::span<const TColunaSQL<TContextoItem>>(Colunas).first(Colunas.size() -
                                                                     (pICMSEfetivo ? 0 : ColunasICMSEfetivo));
}

std::string InsertItem(bool pICMSEfetivo) {
    // Both lists are built from the same span, so names and parameters match one to one in the
    // same order. The flag given here must be the one used when the values are bound in
    // PreencheParametrosItem; if they differ, the statement and the bound values disagree over the
    // last four columns.
    return "INSERT INTO KV_IVE (" + ListaColunas(ColunasItem(pICMSEfetivo)) + ") VALUES (" +
           ListaColunas(ColunasItem(pICMSEfetivo), ":") + ")";
}

namespace {

// The item's product by its grade key, else by its unique reference before and after the grade merge; kept only
// when both codes were found.
void ResolveProduto(TDocEmitidoItem& pItem, TProdutoServicoDAO& pDAO) {
    // Only a product that is present but has neither code is looked up. The second test is needed
    // because Vazio is also true for a null pointer, and without a product there is no key to
    // search by in the next step.
    if (!Vazio(pItem.Produto.get()) || !pItem.Produto)
        return;
    auto produto = pDAO.CodigoProduto(pItem.Produto->Chave);
    if (Vazio(produto.get())) {
        // The reference used for the sale has priority, and the item's EAN stands in when it is
        // empty. The same reference serves both of the searches that follow.
        const std::string referencia = pItem.ReferenciaVenda.empty() ? pItem.EAN() : pItem.ReferenciaVenda;
        produto = pDAO.GetProdutoByRefeferenciaUnicaAntesUniaoGrade(referencia);
        // The second search by reference runs only if the first gave nothing usable, so a match
        // from before the grade merge has precedence.
        if (Vazio(produto.get()))
            produto = pDAO.GetProdutoByReferenciaUnica(referencia);
    }
    // A result with just one of the codes is discarded and the item keeps the product it came
    // with, in which case FILMAT and CODMAT are still written empty. On success the item's own
    // product is replaced, so the caller sees the change after the insert as well.
    if (produto && !produto->Filmat.empty() && !produto->Codmat.empty())
        pItem.Produto = std::move(produto);
}

} // namespace

} // namespace docemitidosave

using namespace docemitidosave;

// Binds one item of the document to the insert. It completes the product first, then settles which
// document the item belongs to, fills the context with the values that several columns share, and
// lets the column table do the binding. The product step may alter Item, and it has to precede the
// binding because the product columns read their codes from it.
void TDocEmitidoSaveDAO::PreencheParametrosItem(int NumeroItem, TTransacaoBancoDAO*, TSqlAdd& SqlAdd,
                                                TDocEmitidoItem& Item, const TConfiguracoes*) {
    TLojaneUtilDAO& util = *Util();
    ResolveProduto(Item, *util.ProdutoServicoDAO());
    // The document the item itself points to is preferred; the writer's current document is used
    // when that link is missing or is not an issued document. With neither, the item is refused
    // before the context takes a reference to the document.
    const auto* doc = dynamic_cast<const TDocEmitido*>(Item.DocEmitido);
    if (!doc)
        doc = FDocumento;
    if (!doc)
        throw TKorvelException("Documento do item não informado. [TDocEmitidoSaveDAO.PreencheParametrosItem]");
    // The context keeps references to the item and the document, so it must not outlive this call.
    // NumeroItem is only a fallback: NUMITE and ITEFIS use it when the item's own number is below
    // 1, so an unnumbered item passed with 3 is written as item 3.
    TContextoItem c(Item, *doc, NumeroItem);
    // Whatever is not a material counts as a service. The flag decides whether the TAX001 and
    // VLR001 pair holds ISS or ICMS, and whether TAX002 and VLR002 hold the item's own fields of
    // that name or IPI.
    c.Servico = Item.TipoProduto != TEnumTipoProduto::tfMaterial;
    c.Importacao = EhImportacao(*doc);
    c.SinalFixo = doc->Devolucao || doc->ReimpressaoCFemNF;
    // The moved value includes IPI and takes its sign from the total without it. A total of 100
    // with IPI of 10 gives 110. A total of -100 gives -110 whether the IPI is stored as 10 or -10,
    // since both are made positive before being added and negated; plain addition would give -90
    // for the first. A total of zero takes the positive branch. It is set before binding because
    // VLRMOV, VLRUNI and VLRORI all start from it.
    const Currency semIPI = Item.ValorTotalSemIPI;
    c.VlrMov = semIPI >= Currency() ? semIPI + Currency(Item.ValorIPI) : -(Abs(semIPI) + Abs(Item.ValorIPI));
    // The feature is asked for on each call, and its answer decides whether the four
    // effective-ICMS values are bound. It has to agree with the flag the insert text was built
    // with.
    PreencheColunas(SqlAdd, ColunasItem(util.GetExisteFuncionalidade("ICMSEFET")), c);
}
