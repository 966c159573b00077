// The items of a return note, its bonus, observation and tax run.
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUServicoDevolucao.h"
#include "fiscal/documents/KVUServicoDevolucao_nota.h"
#include "platform/rtl/CurrencyAbs.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/tax/KVUImpostos.h"
#include "shared/tax/KVUImpostosDocumento.h"
#include "shared/tax/KVUImpostosItemDocumento.h"
#include "shared/taxrecords/KVUImpostosEstaduais.h"
#include "shared/taxrecords/KVUImpostosUF.h"

#include <array>

namespace {

using I = TDocEmitidoItem;

// Step 4: the values shared in proportion to the quantity returned, with and without the sign.
const auto kRateioComSinal = std::to_array<TValor2 I::*>({
    &I::ValorTotalSemIPI,
    &I::ValorComissao,
    &I::ValorComissaoIndicador,
    &I::ValorJurosFlex,
    &I::ValorComissaoProSug,
    &I::DocDescontoRateado,
    &I::DocAcrescimoRateado,
    &I::Desconto,
    &I::Acrescimo,
    &I::ValorISS,
    &I::BaseICMS,
    &I::ValorICMS,
    &I::BaseICMSIsento,
    &I::BaseICMSOutros,
    &I::BaseIPI,
    &I::ValorIPI,
    &I::BaseISS,
    &I::ValorICMSDiferido,
    &I::ValorICMSDesonerado,
    &I::OutrasTaxas,
    &I::BaseST,
    &I::ValorST,
    &I::ValorFrete,
    &I::ValorSeguro,
    &I::ValorICMSIsencao,
    &I::BaseIPICalc,
    &I::ValorIPICalc,
    &I::ValorICMSDest,
    &I::ValorICMSOri,
    &I::ValorICMSFundoPobrezaDest,
    &I::BaseICMSDestino,
    &I::ValorCreditoSimples,
    &I::BaseRetencao,
    &I::ValorPISRetido,
    &I::ValorCOFINSRetido,
    &I::ValorCSLLRetido,
    &I::BaseFCP,
    &I::ValorFCP,
    &I::BaseFcpST,
    &I::ValorFcpST,
    &I::BaseFcpRetida,
    &I::ValorFcpRetido,
});
// These fields go through TrataRateio without the FFator multiplication that the table above
// receives. Moving a field between the two tables therefore changes how its sign is treated in the
// return item.
const auto kRateioSemSinal2 = std::to_array<TValor2 I::*>({
    &I::ValorAbatimentoLote,
    &I::ValorDespesasOper,
    &I::ValorDespesasOperFixas,
    &I::ValorLucro,
    &I::Vlr001,
    &I::Vlr002,
    &I::ValorIRRF,
    &I::ValorICMSCompra,
    &I::ImpostosTotaisIBPT,
    &I::ValorSTVinculoFuturo,
    &I::ImpostosFederaisIBPT,
    &I::ImpostosEstaduaisIBPT,
    &I::ImpostosMunicipaisIBPT,
    &I::ValorIPITransf,
    &I::ValorContribuicaoSocial,
});
// A separate table is needed because a pointer to a Currency member has a different type from a
// pointer to a TValor2 member; the treatment is the same as in the table above.
const auto kRateioSemSinal4 = std::to_array<Currency I::*>({&I::BaseStCompra, &I::ValorStCompra});
// Copied whole from the sold item, with neither the proportion nor FFator, so a partial return
// carries the same figures as the sale.
const auto kCopiados = std::to_array<Currency I::*>({
    &I::ValorOriginal,
    &I::ValorFilialDestino,
    &I::ValorCustoUltEnt,
    &I::ValorCustoMedioFiscal,
    &I::ValorCustoSimulado,
    &I::ValorCustoProduto,
    &I::PercentualLucro,
    &I::MVA,
});
const auto kCopiados2 = std::to_array<TValor2 I::*>({
    &I::SubsidioDeFrete,
    &I::ValorCustoMarkup,
    &I::Tax001,
    &I::Tax002,
    &I::PercentualDiferimento,
});
// Step 10.
const auto kAliquotas = std::to_array<Currency I::*>({
    &I::AliquotaReducao,
    &I::AliquotaPIS,
    &I::AliquotaCOFINS,
    &I::AliquotaICMS,
    &I::AliquotaIPI,
    &I::AliquotaReducaoBaseST,
    &I::AliquotaICMS_UFDestino,
    &I::AliquotaIPICalc,
    &I::AliquotaPartilhaICMSDest,
    &I::AliquotaPartilhaICMSInter,
});
// Rates do not depend on the quantity, so they are copied unchanged. ZeraImpostosRegime may still
// clear AliquotaISS afterwards, depending on the tax regime.
const auto kAliquotas2 = std::to_array<TValor2 I::*>({
    &I::AliquotaISS,
    &I::AliquotaIRRF,
    &I::AliquotaBCOperProp,
    &I::AliquotaCreditoSimples,
    &I::AliquotaPISPorValor,
    &I::AliquotaCOFINSPorValor,
    &I::PercentualFundoPobrezaDest,
    &I::PercentualPartilhaICMSDest,
    &I::AliquotaPISRetido,
    &I::AliquotaCOFINSRetido,
    &I::AliquotaCSLLRetido,
});
const auto kAliquotas4 = std::to_array<TValor4 I::*>({&I::PercentualFCP, &I::PercentualFcpST, &I::PercentualFcpRetido});

// Decides whether a return that is not a reversal takes over PIS or COFINS amounts. The comparison
// is exact, so a code with spaces around it does not match.
bool CSTCredito(const std::string& pCST) {
    for (const char* c : {"01", "02", "03", "05", "49"})
        if (pCST == c)
            return true;
    return false;
}

// Empty or non-numeric text gives 0, which MontaItem then handles as a two-digit CST. "060" gives
// 60 and "102" gives 102.
int NumeroCST(const std::string& pCST) {
    const std::string t = Trim(pCST);
    return t.empty() ? 0 : StrToIntDef(t, 0);
}

} // namespace

// Builds one return item from one sold item, adds it to the note and updates the note's totals.
// The sold item and its document must exist, since both are dereferenced without a test. The steps
// depend on each other: quantities come before the shared values, rates before PIS and COFINS, the
// product before the tax lookups, and the regime's zeroing before the sums.
void TServicoDevolucao::MontaItem(TNotaEmConstrucao& n, const TDevolucaoItem& pDevolvido, int pNumero) {
    const TDocEmitidoItem& s = *pDevolvido.DocEmitidoItem;
    const auto& docVendido = *static_cast<const TDocEmitido*>(s.DocEmitido);
    TDocEmitidoEletronico& nota = n.Nota;
    const bool estorno = n.Devolucao.TipoOperacao == TEnumDevolucaoTipoOperacao::dtoEstorno;
    // Step 1.
    const Currency q =
        s.EmbQtd != Currency()
            ? ArredondaValor(
                  Currency(s.Quantidade.ToDouble() / s.EmbQtd.ToDouble() * pDevolvido.QtdDevolver.ToDouble()), 4)
            : pDevolvido.QtdDevolver;
    // These two members hand the quantities to later calls, MontaPisCofins among them, so they
    // must be set before step 4. The returned quantity is converted from packs to units: 24 units
    // sold as 2 packs with 1 pack returned gives 24 / 2 * 1 = 12. With no pack quantity, the
    // requested amount is used directly.
    FQtdOri = s.Quantidade;
    FQtdDev = q;
    // Steps 2 and 3.
    auto novo = std::make_unique<TDocEmitidoEletronicoItem>(std::string(), &nota);
    TDocEmitidoItem& i = *novo;
    i.NumeroItem = i.NumeroItemFiscal = pNumero;
    // Quantidade keeps the unit in which the return was requested and QuantidadeTributada the
    // converted one. In the example of 24 units in 2 packs they are 1 and 12, before FFator.
    i.Quantidade = pDevolvido.QtdDevolver * FFator;
    i.QuantidadeTributada = q * FFator;
    i.OrigemQtd = s.Quantidade;
    // Step 4.
    for (auto campo : kRateioComSinal)
        i.*campo = TrataRateio(s.*campo) * FFator;
    for (auto campo : kRateioSemSinal2)
        i.*campo = TrataRateio(s.*campo);
    for (auto campo : kRateioSemSinal4)
        i.*campo = TrataRateio(s.*campo);
    i.VlrLiqRatOriginal = TrataRateio(s.VlrLiqRatOriginal) * FFator;
    i.ValorUnitario = s.ValorUnitario;
    for (auto campo : kCopiados)
        i.*campo = s.*campo;
    for (auto campo : kCopiados2)
        i.*campo = s.*campo;
    i.CodigoBeneficioFiscal = s.CodigoBeneficioFiscal;
    i.MotivoDesoneracao = s.MotivoDesoneracao;
    // The sale's series decides this, not that of the return note. It has to come after the
    // sharing loops, which would otherwise fill both fields again.
    if (n.Venda.SerieInterna.Texto() == "CF") {
        i.BaseST = Currency();
        i.ValorST = Currency();
    }
    // The item total is divided by the converted quantity and rounded to ten decimals: 100.00 over
    // 12 units gives 8.3333333333. A zero quantity gives 0 and avoids the division.
    i.ValorUnitarioTributado =
        q == Currency() ? 0 : ArredondaValor(Currency(i.ValorTotalSemIPI).ToDouble() / q.ToDouble(), 10);
    // Step 5.
    if (s.Produto) {
        // The item gets a product object of its own, filled field by field, so it does not share
        // ownership with the sold item. A sold item without a product leaves this pointer null.
        i.Produto = std::make_unique<TProdutoServico>(Variant(s.Produto->Chave));
        i.Produto->Filmat = s.Produto->Filmat;
        i.Produto->Codmat = s.Produto->Codmat;
        i.Produto->Codcor = s.Produto->Codcor;
        i.Produto->SetCodEan(s.Produto->CodEan());
        i.Produto->SetCodEanTrib(s.Produto->CodEanTrib());
        i.Produto->SetCodNcm(s.Produto->CodNcm());
        i.Produto->NomPro = s.Produto->NomPro;
        i.Produto->CodigoFiscal = s.Produto->CodigoFiscal;
        i.Produto->IipTpr = s.Produto->IipTpr;
        // A pack size recorded on the sold item takes precedence over the one in the product's
        // record.
        i.Produto->Codtam = s.EmbOri != 0 ? s.EmbOri : s.Produto->Codtam;
    }
    // Step 10 before 6: the PIS and COFINS rule reads the copied rates.
    for (auto campo : kAliquotas)
        i.*campo = s.*campo;
    for (auto campo : kAliquotas2)
        i.*campo = s.*campo;
    for (auto campo : kAliquotas4)
        i.*campo = s.*campo;
    // Step 6.
    MontaPisCofins(i, s, estorno, &I::CST_PIS, &I::BasePIS, &I::ValorPIS, &I::AliquotaPIS);
    MontaPisCofins(i, s, estorno, &I::CST_COFINS, &I::BaseCOFINS, &I::ValorCOFINS, &I::AliquotaCOFINS);
    // Step 7.
    if (auto natureza = Util()->DadosNatureza(s.Cfop)) {
        const std::string dentro = estorno ? natureza->NatEsd : natureza->NatRed;
        const std::string fora = estorno ? natureza->NatEsf : natureza->NatRef;
        // Both codes are required although one of them is used, so an incomplete setup is refused
        // even when this particular return would not need the empty one.
        if (Trim(dentro).empty() || Trim(fora).empty())
            throw TKorvelException(
                "Natureza reversa do Item " + IntToStr(pNumero) + " não definida. " + "\\n\\n\\" +
                "Informe em KVConfig > Venda > Natureza > Selecione a Natureza > " +
                (estorno ? "Natureza para Estorno. [CriaNotasDevolucao]" : "Natureza Reversa. [CriaNotasDevolucao]"));
        // The outside code needs a known destination state that differs from the issuer's; an
        // empty destination counts as inside. When the nature itself is not found, Cfop is not set
        // here, and CalculaImpostosNota fills it if it is still empty.
        i.Cfop = !n.UFDestino.empty() && n.UFDestino != n.UFEmitente ? fora : dentro;
    }
    // Step 8.
    i.CST_IPI = "49";
    // A reversal repeats the sale's codes. Other returns are translated: "01" and "02" become
    // "50", and any other code, such as "06", becomes "98".
    if (estorno) {
        i.CST_PIS = s.CST_PIS;
        i.CST_COFINS = s.CST_COFINS;
    } else {
        i.CST_PIS = s.CST_PIS == "01" || s.CST_PIS == "02" ? "50" : "98";
        i.CST_COFINS = s.CST_COFINS == "01" || s.CST_COFINS == "02" ? "50" : "98";
    }
    const bool simples = nota.RegimeTributario == TEnumRegimeTributario::rtSimplesNacional;
    // A number above 99 is read as a CSOSN, the rest as a CST, and the code is converted when its
    // kind does not suit the note's regime. Under Simples Nacional "102" stays and "00" is
    // converted; under another regime "102" is converted and "00" stays.
    if (NumeroCST(s.CST_ICMS) > 99)
        i.CST_ICMS = simples ? s.CST_ICMS : TDocEmitidoItemHelper::ConverteCSOSNParaCST(s.CST_ICMS);
    else
        i.CST_ICMS = simples ? TDocEmitidoItemHelper::ConverteCSTParaCSOSN(s.CST_ICMS, false) : s.CST_ICMS;
    // Step 9.
    MontaImpostosItem(n, i, s, pNumero);
    // Step 10, the consumer's ST rate.
    i.PercetualConsumidorST = s.PercetualConsumidorST;
    // The rate copied from the sale wins. When it is zero and the ICMS was already withheld by
    // substitution, it is rebuilt from the note's destination state: an internal rate of 18 and a
    // poverty fund rate of 2 give 20.
    if ((s.CST_ICMS.find("60") != std::string::npos || s.CST_ICMS == "500") &&
        Currency(s.PercetualConsumidorST) == Currency() && nota.ImpostosUFDestino)
        i.PercetualConsumidorST =
            Currency(nota.ImpostosUFDestino->AliqICMSInterno + nota.ImpostosUFDestino->AliqFundoCombatePobreza);
    // Step 11.
    MontaDemaisCampos(n, i, s);
    // Step 13.
    auto origem = std::make_unique<TDocEmitido>(Variant(n.Venda.Filial.Texto() + n.Venda.Sequen.Texto()));
    // The origin is a new, small document holding the identification of the sold one, so the
    // return item keeps its link without owning or pointing to the sale itself.
    origem->Filial = docVendido.Filial.Texto();
    origem->Sequen = docVendido.Sequen.Texto();
    origem->SerieInterna = docVendido.SerieInterna.Texto();
    origem->NumeroECF = docVendido.NumeroECF.Texto();
    origem->Documento = docVendido.Documento;
    origem->ChaveAutorizacao = docVendido.ChaveAutorizacao.Texto();
    origem->Modelo = docVendido.Modelo;
    i.Origem = std::move(origem);
    i.OrigemItem = s.NumeroItem;
    // Step 14.
    Referencia(nota, docVendido);
    // Steps 15 and 16.
    ZeraImpostosRegime(nota, i);
    // The totals are summed after ZeraImpostosRegime, so taxes cleared by the regime do not enter
    // them.
    SomaTotaisItem(n, i);
    // The list takes over the item. The reference i stays valid as long as the list keeps it,
    // because the object itself does not move.
    nota.Itens()->Add(std::move(novo));
}

// PIS and COFINS follow the same rule, so the caller passes the member pointers of the tax it
// wants. The amounts written here do not receive FFator.
void TServicoDevolucao::MontaPisCofins(TDocEmitidoItem& i, const TDocEmitidoItem& s, bool pEstorno,
                                       std::string TDocEmitidoItem::*pCST, TValor2 TDocEmitidoItem::*pBase,
                                       TValor2 TDocEmitidoItem::*pValor, Currency TDocEmitidoItem::*pAliquota) const {
    // A reversal takes the full base and value of the sale, with no proportion applied.
    if (pEstorno) {
        i.*pBase = s.*pBase;
        i.*pValor = s.*pValor;
        return;
    }
    i.*pBase = Currency();
    i.*pValor = Currency();
    // Without a qualifying code both amounts stay at the zero just written.
    if (!CSTCredito(s.*pCST))
        return;
    // The divisor is the quantity sold less QuantidadeMPB. When nothing is left, the amounts stay
    // zero and the divisions below are not reached.
    const Currency n = FQtdOri - s.QuantidadeMPB;
    if (n == Currency())
        return;
    // A unit amount with four decimals is found first and then multiplied. For a base of 100.00, a
    // value of 1.65, 3 units and 2 returned: 33.3333 * 2 gives 66.67 and 0.5500 * 2 gives 1.10.
    const Currency b = ArredondaValor(Currency(Currency(s.*pBase).ToDouble() / n.ToDouble()), 4);
    const Currency u = ArredondaValor(Currency(Currency(s.*pValor).ToDouble() / n.ToDouble()), 4);
    // The returned quantity is capped at the divisor, so the result does not go beyond the part of
    // the sale the unit amounts were taken from.
    const Currency qtd = FQtdDev >= n ? n : FQtdDev;
    const Currency base = ArredondaValor(Currency(b.ToDouble() * qtd.ToDouble()), 2);
    const Currency valor = ArredondaValor(Currency(u.ToDouble() * qtd.ToDouble()), 2);
    // A rate of zero leaves both amounts at zero. With a positive rate, each is at least one cent:
    // a value of 0.02 over 10 units with 1 returned would round to 0.00 and becomes 0.01. The rate
    // read is the return item's, which is why the rates are copied beforehand.
    if (i.*pAliquota > Currency()) {
        const Currency minimo(0.01);
        i.*pBase = base > minimo ? base : minimo;
        i.*pValor = valor > minimo ? valor : minimo;
    }
}

// Looks up the tax records of the return item again from its product and the states involved, and
// takes from the sold item nothing but the tax regimes. Missing state records are an error, since
// they are tested and thrown with the item's number.
void TServicoDevolucao::MontaImpostosItem(TNotaEmConstrucao& n, TDocEmitidoItem& i, const TDocEmitidoItem& s,
                                          int pNumero) {
    TLojaneUtilDAO& util = *Util();
    const int regimeOrigem = s.ImpostosUFOrigem ? TEnum::RegimeUFToInt(s.ImpostosUFOrigem->Regime) : 0;
    const int regimeDestino = s.ImpostosUFDestino ? TEnum::RegimeUFToInt(s.ImpostosUFDestino->Regime) : 0;
    // This may be null when the sold item had no product, and it is passed on to the lookups in
    // that condition.
    const TProdutoServico* produto = i.Produto.get();
    i.ImpostosUFOrigem = util.DadosImpostosEstaduais(produto, n.UFFilial, regimeOrigem);
    if (!i.ImpostosUFOrigem)
        throw TKorvelException("Item: " + IntToStr(pNumero) + " - Impostos Estaduais para a UF de Origem (" +
                               n.UFFilial + ")" + " não encontrados. [CriaNotasDevolucao]");
    if (!n.UFDestino.empty())
        i.ImpostosUFDestino = util.DadosImpostosEstaduais(produto, n.UFDestino, regimeDestino);
    // Covers two cases: a note with no destination state, and a destination state without a
    // record. The branch's own state and the origin regime then stand in.
    if (!i.ImpostosUFDestino)
        i.ImpostosUFDestino = util.DadosImpostosEstaduais(produto, n.UFFilial, regimeOrigem);
    if (!i.ImpostosUFDestino)
        throw TKorvelException("Item: " + IntToStr(pNumero) + " - Impostos Estaduais para a UF de Destino (" +
                               n.UFFilial + ")" + " não encontrados. [CriaNotasDevolucao]");
    i.ImpostosFederais = util.DadosImpostosFederais(produto, n.Venda.Filial);
    i.ImpostosNaturezaProduto = util.DadosImpostosNaturezaProduto(produto, n.UFFilial, regimeOrigem);
}

// Fills the fields that need no calculation. Simple values are copied, while linked objects are
// created anew from their keys, so the return item can outlive the sold one.
void TServicoDevolucao::MontaDemaisCampos(TNotaEmConstrucao& n, TDocEmitidoItem& i, const TDocEmitidoItem& s) {
    const auto tipo = n.Devolucao.TipoOperacao;
    i.Situacao = TEnumSituacaoItem::tfNormal;
    // An ordinary return repeats the sale's stock setting; reversals and cancellation returns do
    // not move stock through the item.
    i.LancaEstoque = tipo == TEnumDevolucaoTipoOperacao::dtoDevolucao ? s.LancaEstoque : TEnumLancaEstoque::leNao;
    i.SituacaoISS = TEnumSitTributISSQN::TEnumSitTributISSQN_Isenta;
    // The split differs from the stock rule above: a cancellation return counts as linked here,
    // and dtoEstorno alone does not.
    i.DevolucaoVinculada = tipo != TEnumDevolucaoTipoOperacao::dtoEstorno;
    i.FilDevolucao = In_FilialEmissao;
    i.ReferenciaVenda = s.ReferenciaVenda;
    i.TipoProduto = s.TipoProduto;
    i.NatCredPISCOFINS = s.NatCredPISCOFINS;
    i.Vinculo = s.Vinculo;
    i.TipoTributacao = s.TipoTributacao;
    i.SitKit = s.SitKit;
    i.Tipo001 = s.Tipo001;
    i.EntregaFutura = s.EntregaFutura;
    i.PenAtu = s.PenAtu;
    i.OrigemProduto = s.OrigemProduto;
    i.FormadorPreco = s.FormadorPreco;
    i.CodigoExterno = s.CodigoExterno;
    i.CalSub = s.CalSub;
    i.SitTriChave = s.SitTriChave;
    i.ItemKitImpresso = s.ItemKitImpresso;
    i.Promocional = s.Promocional;
    i.NumeroExternoDep = s.NumeroExternoDep;
    i.SetEAN(s.EAN());
    i.ItemHeaderKit = s.ItemHeaderKit;
    i.DescricaoItem = s.DescricaoItem;
    i.MotivoPrecoChave = s.MotivoPrecoChave;
    i.ConcorrenteChave = s.ConcorrenteChave;
    i.FilReserva = s.FilReserva;
    i.Sugerido = s.Sugerido;
    i.CESTChave = s.CESTChave;
    i.CodEnqIPI = s.CodEnqIPI;
    if (s.Lote) {
        i.Lote = std::make_unique<TLote>(s.Lote->Chave);
        i.Lote->SetFilial(s.Lote->Filial());
        i.Lote->SetSequen(s.Lote->Sequen());
    }
    if (s.FabricacaoTinta) {
        i.FabricacaoTinta = std::make_unique<TFabricacaoTinta>(s.FabricacaoTinta->Chave);
        i.FabricacaoTinta->Filial = s.FabricacaoTinta->Filial;
        i.FabricacaoTinta->ID = s.FabricacaoTinta->ID;
        i.FabricacaoTinta->NumeroItem = s.FabricacaoTinta->NumeroItem;
    }
    // These objects are created even when the sold item has none, with an empty key in that case,
    // so the pointers are not null after this method. Lote and FabricacaoTinta, in contrast, stay
    // null when the sale has none.
    i.Promocao = std::make_unique<TPromocao>(s.Promocao ? s.Promocao->Chave : std::string());
    i.Vendedor = std::make_unique<TUsuario>(s.Vendedor ? s.Vendedor->Chave : std::string());
    i.Unidade = std::make_unique<TMedida>(s.Unidade ? s.Unidade->Chave : std::string());
    i.UnidadeTributada = std::make_unique<TMedida>(s.UnidadeTributada ? s.UnidadeTributada->Chave : std::string());
    i.UsuarioID = std::make_unique<TUsuarioID>();
    i.OrigemCompra = std::make_unique<TKorvelObject>();
    // Step 12.
    const TEstoque* estoque = FMotivoDevolucao ? FMotivoDevolucao->DevolucaoEstoque.get() : nullptr;
    // The stock comes from the reason for the return and not from the sold item. Without a reason,
    // or with one that names no stock, the item gets an object with an empty key.
    i.Estoque = std::make_unique<TEstoque>(estoque ? IntToStr(estoque->Codigo) : std::string());
    if (estoque) {
        i.Estoque->Codigo = estoque->Codigo;
        i.Estoque->Descricao = estoque->Descricao;
    }
}

// Called once per item, so it first searches the list: three items from the same sold document
// produce one reference. An electronic document is recognised by its access key, a printed coupon
// by its ECF and number together.
void TServicoDevolucao::Referencia(TDocEmitido& pNota, const TDocEmitido& pVendido) {
    for (const auto& r : pNota.ListaDocumentoFiscalReferenciado) {
        if (const auto* nfe = dynamic_cast<const TDocumentoFiscalReferenciadoNFe*>(r.get());
            nfe && nfe->ChaveAcessoNfe == pVendido.ChaveAutorizacao.Texto())
            return;
        if (const auto* cf = dynamic_cast<const TDocumentoFiscalReferenciadoCF*>(r.get());
            cf && cf->NumeroECF == pVendido.NumeroECF.Texto() && cf->NumeroCOO == pVendido.Documento)
            return;
    }
    // The model decides the form of the reference. The three electronic models share the one based
    // on the access key; a model not listed here adds no reference.
    switch (pVendido.Modelo) {
    case TEnumModeloDocumento::mdNFCe:
    case TEnumModeloDocumento::mdNFe:
    case TEnumModeloDocumento::mdCFeSAT: {
        auto nfe = std::make_unique<TDocumentoFiscalReferenciadoNFe>();
        nfe->ChaveAcessoNfe = pVendido.ChaveAutorizacao.Texto();
        pNota.ListaDocumentoFiscalReferenciado.push_back(std::move(nfe));
        break;
    }
    case TEnumModeloDocumento::mdCupomFiscal: {
        auto cf = std::make_unique<TDocumentoFiscalReferenciadoCF>();
        cf->ModeloFiscalCFRef = TEnumModeloFiscalCFRef::cfRefECF;
        cf->NumeroECF = pVendido.NumeroECF.Texto();
        cf->NumeroCOO = pVendido.Documento;
        pNota.ListaDocumentoFiscalReferenciado.push_back(std::move(cf));
        break;
    }
    default:
        break;
    }
}

// Clears amounts already shared from the sale, so it must run after they are filled and before
// they are summed.
void TServicoDevolucao::ZeraImpostosRegime(const TDocEmitido& pNota, TDocEmitidoItem& i) {
    const TEnumRegimeTributario r = pNota.RegimeTributario;
    if (r == TEnumRegimeTributario::rtSimplesNacional) {
        i.BaseICMS = Currency();
        i.AliquotaICMS = Currency();
        i.ValorICMS = Currency();
        i.BaseStCompra = Currency();
        i.ValorStCompra = Currency();
        i.ValorICMSCompra = Currency();
        i.BaseISS = Currency();
        i.AliquotaISS = Currency();
        i.ValorISS = Currency();
    }
    // rtSimplesNacionalEx loses these two values but keeps the ICMS and ISS fields, which the
    // block above clears for rtSimplesNacional alone.
    if (r == TEnumRegimeTributario::rtSimplesNacional || r == TEnumRegimeTributario::rtSimplesNacionalEx) {
        i.ValorContribuicaoSocial = Currency();
        i.ValorIRRF = Currency();
    }
}

// Adds one finished item to the note. FTotalDocumento and FTotalItens accumulate across calls and
// are copied to the note each time, so they have to start at zero for each note.
void TServicoDevolucao::SomaTotaisItem(TNotaEmConstrucao& n, const TDocEmitidoItem& i) {
    TDocEmitido& d = n.Nota;
    const Currency desconto = n.Venda.Modelo != TEnumModeloDocumento::mdCupomFiscal
                                  ? Abs(i.DocAcrescimoRateado) - Abs(i.DocDescontoRateado)
                                  : i.DescontoAcrescimoTotal();
    // The item's fields already carry FFator, so Abs removes their sign and the factor is applied
    // once to the sum. For a sale that was not a coupon, an item of 100.00 with a discount of
    // 10.00 and IPI of 5.00 adds 95.00 times FFator.
    FTotalDocumento += (Abs(i.ValorTotalSemIPI) + desconto + Abs(i.ValorIPI) + Abs(i.ValorFrete) + Abs(i.ValorSeguro) +
                        Abs(i.ValorST) + Abs(i.OutrasTaxas)) *
                       FFator;
    // The item values are added with the sign they already have, so FFator must not be applied
    // again here.
    FTotalItens += Currency(i.ValorTotalSemIPI) + Currency(i.ValorIPI);
    d.SetTotalDocumento(FTotalDocumento);
    d.SetTotalItens(FTotalItens);
    const auto soma = [](TValor2& total, Currency v) { total = Currency(total) + v; };
    soma(d.BaseST, i.BaseST);
    soma(d.ValorST, i.ValorST);
    soma(d.ValorOutrasTaxas, i.OutrasTaxas);
    soma(d.ComissaoIndicador, i.ValorComissaoIndicador);
    soma(d.BaseICMS, i.BaseICMS);
    soma(d.ValorICMS, i.ValorICMS);
    soma(d.BaseISS, i.BaseISS);
    soma(d.ValorISS, i.ValorISS);
    soma(d.ValorIRR, i.ValorIRRF);
    d.BaseStCompra += i.BaseStCompra;
    d.ValorStCompra += i.ValorStCompra;
    soma(d.DescAcrescRateado, Currency(i.DocDescontoRateado) + Currency(i.DocAcrescimoRateado));
    soma(d.ValorIsencaoICMS, i.ValorICMSIsencao);
    soma(d.ImpostosTotais, i.ImpostosTotaisIBPT);
    soma(d.ImpostosFederais, i.ImpostosFederaisIBPT);
    soma(d.ImpostosEstaduais, i.ImpostosEstaduaisIBPT);
    soma(d.ImpostosMunicipais, i.ImpostosMunicipaisIBPT);
    soma(d.ValorJurosFlex, i.ValorJurosFlex);
    // Freight details are optional; without them freight and insurance still count in the document
    // total above.
    if (d.Frete) {
        d.Frete->ValorFrete += i.ValorFrete;
        d.Frete->ValorSeguro += i.ValorSeguro;
    }
    soma(d.ValorPISRetido, i.ValorPISRetido);
    soma(d.ValorCOFINSRetido, i.ValorCOFINSRetido);
    soma(d.ValorCSLLRetido, i.ValorCSLLRetido);
}

// Gives back each bonus of the sale in proportion to the return. It reads the return note's total,
// so it has to run after the last item has been summed.
void TServicoDevolucao::MontaBonus(TNotaEmConstrucao& n) {
    TDocEmitido& d = n.Nota;
    const Currency totalVenda = n.Venda.TotalDocumento();
    for (const auto& vendido : n.Venda.ListaBonus) {
        auto b = std::make_unique<TBonus>(&d);
        b->Filial = vendido->Filial;
        b->DataOperacao = vendido->DataOperacao;
        b->Tipo = vendido->Tipo;
        b->Usuario = std::make_unique<TUsuario>(vendido->Usuario ? vendido->Usuario->Chave : std::string());
        b->Parceiro = std::make_unique<TParceiro>();
        if (vendido->Parceiro) {
            b->Parceiro->FilCli = vendido->Parceiro->FilCli;
            b->Parceiro->CodCli = vendido->Parceiro->CodCli;
        }
        b->DataResgate = TDateTime();
        b->SetDocEmitido(&d);
        // For a sale of 200.00 with a bonus of 10.00 and a return of 50.00, the share is 50 * 10 /
        // 200 = 2.50, stored as -2.50. A sale total of zero gives a share of zero instead of a
        // division by zero.
        const double parte = totalVenda == Currency()
                                 ? 0
                                 : d.TotalDocumento().ToDouble() * vendido->Valor.ToDouble() / totalVenda.ToDouble();
        // Abs before the minus makes the bonus negative or zero whatever the sign of the note's
        // total.
        b->Valor = -Abs(ArredondaValor(Currency(parte), 2));
        b->Historico = "Devolução: " + vendido->Historico;
        d.ListaBonus.push_back(std::move(b));
    }
}

void TServicoDevolucao::MontaObservacao(TNotaEmConstrucao& n) {
    const TDocEmitido& v = n.Venda;
    // The number is padded on the left to six places, so 1234 is preceded by two spaces. A missing
    // reason or seller leaves the text after its label empty.
    n.Nota.Observacao = "Nota Origem: " + v.SerieInterna.Texto() + " " +
                        PreencheEsquerda(IntToStr(v.Documento), U' ', 6) + " Data: " + DateToStr(v.DataFiscal) +
                        " Valor :" + FormatFloat(",0.00", v.TotalDocumento().ToDouble()) +
                        " Mot :" + (FMotivoDevolucao ? FMotivoDevolucao->Descricao : std::string()) +
                        " Vendedor : " + (v.Vendedor ? v.Vendedor->Nome : std::string());
}

// Runs the tax calculation over the whole note and takes from its result the recipient rules, the
// fiscal remarks and any missing CFOP. The items must be in the note by then. If no result comes
// back, those fields stay as they were.
void TServicoDevolucao::CalculaImpostosNota(TNotaEmConstrucao& n) {
    TDocEmitido& d = n.Nota;
    auto impostos = TDocEmitidoHelper::CalculaImpostos(&d, FDB->Configuracoes(), nullptr, false);
    if (impostos && impostos->Documento) {
        const TImpostosDocumento& doc = *impostos->Documento;
        d.Contribuinte = doc.RegraContribuinte;
        d.ConsumidorFinal = doc.RegraConsumidorFinal;
        std::string obs = d.ObservacaoFiscal;
        // Remarks are appended to the text already on the note. The line break goes in when there
        // is text before it, so the first remark of an empty field does not start with a blank
        // line.
        for (int k = 0; k < doc.ObservacoesFiscais.Count(); ++k)
            obs += (Trim(obs).empty() ? std::string() : std::string("\r\n")) + doc.ObservacoesFiscais[k];
        d.ObservacaoFiscal = obs;
        // A CFOP set from the reverse nature is kept; the calculated one fills the gaps. Items are
        // matched by their number written as text, so the numbers must be unique within the note.
        for (const auto& item : *d.Itens())
            if (Trim(item->Cfop).empty())
                if (const TImpostosItemDocumento* t = doc.TrazItemDocumentoByChave(IntToStr(item->NumeroItem)))
                    item->Cfop = t->CFOP;
    }
    // Requested after the remarks have been stored, so this text ends up last in the field.
    const std::string aproximado = d.ObsFiscalValorAproximadoImposto();
    if (!Trim(aproximado).empty())
        d.ObservacaoFiscal = d.ObservacaoFiscal.Texto() + "\r\n" + aproximado;
}
