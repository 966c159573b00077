// The item steps of the ERP file conversion: product, units, prices, import declaration and taxes.
#include "fiscal/edocs/exchange/KVUConversorArqErp2DocE.h"

#include "fiscal/edocs/exchange/KVUConversoesDfe.h"
#include "fiscal/edocs/exchange/KVUEnumeradoresDfe.h"
#include "platform/rtl/Format.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDeclaracaoImportacao.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"

#include <fmt/format.h>

namespace {

// Both dates of the import declaration, ddi and ddesemb, are read with this one layout: day, month
// and four-digit year, then the time, with no separators.
constexpr const char* kDataHora = "ddmmAAAAhhMMss";

// "<dados>/<prod>/<item<n>>/" followed by the rest of the path.
std::string P(const std::string& n, std::string_view pResto) {
    // For item "3" and "<cfop>" this gives "<dados>/<prod>/<item3>/<cfop>". The caller supplies
    // the angle brackets of the rest, which may itself hold several levels.
    return fmt::format("<dados>/<prod>/<item{}>/{}", n, pResto);
}

// (vprod + IPI) / quantity to ten places; a zero quantity cannot give a unit price.
double PrecoComIPI(Currency pValor, Currency pIPI, Currency pQuantidade, const std::string& pCaminhoQuantidade) {
    // Checked before dividing, because a floating-point division by zero would give an infinite
    // price instead of an error.
    if (pQuantidade == Currency()) {
        // The path is passed in only for this message, so that it tells whether qcom or qtrib was
        // zero.
        throw TKorvelException(fmt::format("Leitura de \"{}\" retornou zero; o valor unitário não pode ser calculado.",
                                           pCaminhoQuantidade));
    }
    // With vprod 100.00, IPI 10.00 and quantity 3 the result is 110 / 3 = 36.6666666667.
    return ArredondaValor((pValor.ToDouble() + pIPI.ToDouble()) / pQuantidade.ToDouble(), 10);
}

} // namespace

// Builds one item in a fixed order, since later steps use what earlier ones stored: the import
// declaration copies the product name, unit and taxable quantity, and the tax steps are chosen by
// TipoProduto. pDocEmitido is dereferenced for the prices, so it must not be null and its Modelo
// must already be set. If a step throws, the unique_ptr frees the partly filled item.
std::unique_ptr<TDocEmitidoEletronicoItem> TConversorArqErp2DocE::NewItem(TDocEmitidoEletronico* pDocEmitido,
                                                                          const std::string& n) {
    const TSeletorDfe& s = *FSeletorDfe;
    // 1
    auto item = std::make_unique<TDocEmitidoEletronicoItem>(n, pDocEmitido);
    item->NumeroItem = StrToInt(n);
    item->DocEmitido = pDocEmitido;
    // 2
    item->Produto = NewProduto(n);
    // Needs the product from the line above, whose key NewProduto builds from cprod.
    item->ReferenciaVenda = item->Produto->Chave;
    // 3
    item->TipoProduto = s.Qtd(P(n, "<issqn>")) == 1 ? TEnumTipoProduto::tfServico : TEnumTipoProduto::tfMaterial;
    // 4, 5
    item->CodigoBeneficioFiscal = s.LerStr(P(n, "<cbenef>"), false);
    // The four-digit code gets a two-digit suffix, so 5102 is stored as "510200".
    item->Cfop = std::to_string(s.LerInt(P(n, "<cfop>"), true)) + "00";
    item->Unidade = NewUnidadeComercial(n);
    item->Quantidade = s.LerCurr(P(n, "<qcom>"), true);
    // Reads its amounts from the file itself and so does not depend on the quantities and totals
    // set around it.
    LePrecosItem(*item, *pDocEmitido, n);
    item->ValorTotalSemIPI = s.LerCurr(P(n, "<vprod>"), true);
    item->UnidadeTributada = NewUnidadeTributavel(n);
    item->QuantidadeTributada = s.LerCurr(P(n, "<qtrib>"), true);
    item->OrigemQtd = item->QuantidadeTributada;
    // Keeps the unit price as written in the file, even when LePrecosItem has put the IPI into
    // ValorUnitario.
    item->ValorOriginal = s.LerCurr(P(n, "<vuncom>"), true);
    item->ValorFrete = s.LerCurr(P(n, "<vfrete>"), false);
    item->ValorSeguro = s.LerCurr(P(n, "<vseg>"), false);
    // The item's own discount stays zero. The file's vdesc goes to the prorated share of the
    // document's discount instead, and voutro is treated the same way for the surcharge below.
    item->Desconto = Currency();
    item->DocDescontoRateado = s.LerCurr(P(n, "<vdesc>"), false);
    item->Acrescimo = Currency();
    item->DocAcrescimoRateado = s.LerCurr(P(n, "<voutro>"), false);
    // Line breaks in the free text are replaced by ";", which keeps the note on one line.
    item->Observacao = TrocaQuebraLinha(s.LerStr(P(n, "<infadprod>"), false), ";");
    // The linked order item is not created here, so it must already exist once the item has been
    // constructed.
    item->OrcamentoItemVinculado->SetNumeroPedido(s.LerStr(P(n, "<xped>"), false));
    item->OrcamentoItemVinculado->Item = s.LerInt(P(n, "<nitemped>"), false);
    item->NumeroFCI = s.LerStr(P(n, "<nfci>"), false);
    item->ImpostosTotaisIBPT = s.LerCurr(P(n, "<vtottrib>"), false);
    item->CESTChave = s.LerStr(P(n, "<cest>"), false);
    // 6
    if (s.Qtd(P(n, "<diN>")) > 0) {
        LeDeclaracaoImportacao(*item, n);
    }
    // 7
    item->CodigoANP = s.LerInt(P(n, "<cprodanp>"), false);
    item->UFConsumoCombustivel = s.LerStr(P(n, "<ufcons>"), false);
    // 8
    if (item->TipoProduto == TEnumTipoProduto::tfMaterial) {
        // Goods only: LeICMS demands cst and orig, which a service item described by an issqn
        // group need not carry.
        LeICMS(*item, n);
        LeICMSST(item.get(), n);
    }
    // 9
    if (s.Qtd(P(n, "<ipi>")) == 1) {
        // Runs after LePrecosItem, which therefore cannot take the tax from ValorIPI and reads
        // vipi by itself.
        LeIPI(*item, n);
    }
    // 10 to 12
    LeImpostosFederais(*item, n);
    // 13
    if (item->TipoProduto == TEnumTipoProduto::tfServico) {
        // Uses the same condition that chose tfServico, exactly one issqn group, so the mandatory
        // values read there have a group to come from.
        LeISSQN(*item, n);
    }
    // 14
    LeICMSUFDestino(item.get(), n);
    return item;
}

// Sets the commercial and the taxable unit price. The document model and the IPI amount decide
// whether they are calculated or taken from the file as they stand.
void TConversorArqErp2DocE::LePrecosItem(TDocEmitidoEletronicoItem& pItem, const TDocEmitidoEletronico& pDoc,
                                         const std::string& n) {
    const TSeletorDfe& s = *FSeletorDfe;
    // Optional, because many items have no IPI; a zero amount leads to the plain prices below.
    const Currency ipi = s.LerCurr(P(n, "<ipi>/<vipi>"), false);
    const bool consumidor =
        pDoc.Modelo == TEnumModeloDocumento::mdNFCe || pDoc.Modelo == TEnumModeloDocumento::mdCFeSAT;
    // Both conditions are needed: a consumer document without IPI keeps the file's own unit
    // prices, and so does any other model even with IPI.
    if (consumidor && ipi > Currency()) {
        // The consumer's documents have no IPI of their own: it goes into the unit prices.
        pItem.ValorUnitario =
            PrecoComIPI(s.LerCurr(P(n, "<vprod>"), true), ipi, s.LerCurr(P(n, "<qcom>"), true), P(n, "<qcom>"));
        // Same total, other quantity: with vprod 100.00, IPI 10.00, qcom 2 and qtrib 20, the
        // commercial price is 55 and the taxable price 5.5.
        pItem.ValorUnitarioTributado =
            PrecoComIPI(s.LerCurr(P(n, "<vprod>"), true), ipi, s.LerCurr(P(n, "<qtrib>"), true), P(n, "<qtrib>"));
    } else {
        // Read with ten places, the same precision PrecoComIPI rounds to, so both branches give
        // prices of equal detail.
        pItem.ValorUnitario = s.LerDouble(P(n, "<vuncom>"), true, 10);
        pItem.ValorUnitarioTributado = s.LerDouble(P(n, "<vuntrib>"), true, 10);
    }
}

// Item n reads the declaration and addition groups numbered n.
void TConversorArqErp2DocE::LeDeclaracaoImportacao(TDocEmitidoEletronicoItem& pItem, const std::string& n) {
    // The item must already have its Produto, Unidade and QuantidadeTributada, since the goods
    // line copies from them.
    const TSeletorDfe& s = *FSeletorDfe;
    // Tags are passed without brackets: for item "2", di("ndi") reads
    // "<dados>/<prod>/<item2>/<di2>/<ndi>".
    const auto di = [&n](const char* tag) { return P(n, fmt::format("<di{}>/<{}>", n, tag)); };
    const auto adi = [&n](const char* tag) { return P(n, fmt::format("<adi{}>/<{}>", n, tag)); };

    auto mercadoria = std::make_unique<TMercadoriaDI>();
    mercadoria->NumeroSequencial = StrToInt(n);
    mercadoria->Descricao = pItem.Produto->NomPro;
    mercadoria->QtdOrigem = pItem.QuantidadeTributada;
    mercadoria->DescUnidade = pItem.Unidade->UniMed;

    auto declaracao = std::make_unique<TDeclaracaoImportacao>();
    declaracao->Numero = s.LerStr(di("ndi"), false);
    declaracao->DataOperacao = s.LerDateTime(di("ddi"), kDataHora, false);
    declaracao->CodigoExportador = s.LerStr(di("cexportador"), false);
    // Two conversions: the file's number becomes the layout's enumerator, which is then mapped to
    // the domain's own one. Intermediacao follows the same route.
    declaracao->ViaTransporte =
        TConvDFe::ConverteViaTransporteDI(TEnumDfe::DfeViaTransporteDIFromInt(s.LerInt(di("tpviatransp"), false)));
    declaracao->ValorAFRMM = s.LerCurr(di("vafrm"), false);
    declaracao->Intermediacao =
        TConvDFe::ConverteIntermediacaoDI(TEnumDfe::DfeIntermediacaoDIFromInt(s.LerInt(di("tpintermedio"), false)));
    declaracao->CNPJAdquierente = s.LerStr(di("cnpjterceiro"), false);
    declaracao->UFAdquirente = s.LerStr(di("ufterceiro"), false);
    declaracao->Desembaraco.SetLocal(s.LerStr(di("xlocdesemb"), false));
    declaracao->Desembaraco.SetUF(s.LerStr(di("ufdesemb"), false));
    declaracao->Desembaraco.SetData(s.LerDateTime(di("ddesemb"), kDataHora, false));

    if (s.Qtd(P(n, "<adiN>")) == 0) {
        return;
    }
    auto adicao = std::make_unique<TAdicaoDeclaracaoImportacao>();
    adicao->Numite = s.LerInt(adi("nadicao"), false);
    adicao->Sequenciador = s.LerInt(adi("nseqadic"), false);
    adicao->CodigoFabricante = s.LerStr(adi("cfabricante"), false);
    adicao->ValorDesconto = s.LerCurr(adi("vdescdi"), false);
    // Read as text and converted to 64 bits; a missing or non-numeric value gives 0 instead of an
    // error.
    adicao->Drawback = StrToInt64Def(s.LerStr(adi("ndraw"), false), 0);
    // Read alone from the file, the goods line owns its addition and the addition its declaration.
    adicao->AssumeDeclaracaoImportacao(std::move(declaracao));
    // Ownership moves from the inside out: declaration into addition, addition into goods line,
    // goods line into item. Each local pointer is empty after its move, so fields must be filled
    // before it.
    mercadoria->AssumeAdicaoDI(std::move(adicao));
    pItem.MercadoriaDI = std::move(mercadoria);
}

// Fills the item's own ICMS, the FCP and the effective-rate fields. The substitution values of the
// same icms group are left to LeICMSST.
void TConversorArqErp2DocE::LeICMS(TDocEmitidoEletronicoItem& pItem, const std::string& n) {
    const TSeletorDfe& s = *FSeletorDfe;
    // The amounts are optional because which of them appear depends on the tax situation; cst and
    // orig below are the mandatory ones.
    const auto c = [&](const char* tag) { return s.LerCurr(P(n, fmt::format("<icms>/<{}>", tag)), false); };
    // Only the value 1 turns the flag on.
    pItem.RepasseSTInterestadual = s.LerInt(P(n, "<icms>/<flicmsresst>"), false) == 1;
    // Padded with zeros on the left to three characters: "60" becomes "060", while "102" stays as
    // it is.
    pItem.CST_ICMS = PreencheEsquerda(s.LerStr(P(n, "<icms>/<cst>"), true), U'0', 3);
    pItem.OrigemProduto = TEnum::OrigemProdutoFromInt(s.LerInt(P(n, "<icms>/<orig>"), true));
    // Converted only when present, so that a missing modbc leaves the field as constructed instead
    // of being taken for a code.
    if (const std::string modbc = s.LerStr(P(n, "<icms>/<modbc>"), false); !modbc.empty()) {
        pItem.ModalidadeBC = TConvDFe::ConverteModalidadeBC(TEnumDfe::DfeModalidadeBCFromInt(StrToInt(modbc)));
    }
    pItem.AliquotaReducao = c("predbc");
    pItem.BaseICMS = c("vbc");
    pItem.AliquotaICMS = c("picms");
    pItem.ValorICMS = c("vicms");
    // The "ret" tags hold tax withheld earlier in the chain and go to the purchase fields; the
    // substitution charged on this sale goes to BaseST and ValorST in LeICMSST.
    pItem.BaseStCompra = c("vbcstret");
    pItem.ValorStCompra = c("vicmsstret");
    pItem.ValorICMSCompra = c("vicmssubstituto");
    pItem.ValorICMSDesonerado = c("vicmsdeson");
    pItem.MotivoDesoneracao = TEnum::MotivoDesoneracaoFromInt(s.LerInt(P(n, "<icms>/<motdesicms>"), false));
    pItem.BaseFCP = c("vbcfcp");
    pItem.PercentualFCP = c("pfcp");
    pItem.ValorFCP = c("vfcp");
    pItem.BaseFcpST = c("vbcfcpst");
    pItem.PercentualFcpST = c("pfcpst");
    pItem.ValorFcpST = c("vfcpst");
    pItem.BaseFcpRetida = c("vbcfcpret");
    pItem.PercentualFcpRetido = c("pfcpret");
    pItem.ValorFcpRetido = c("vfcpret");
    pItem.PercetualConsumidorST = c("pst");
    pItem.AliquotaReducaoICMSEfetivo = c("predbcefet");
    pItem.BaseICMSEfetivo = c("vbcefet");
    pItem.AliquotaICMSEfetivo = c("picmsefet");
    pItem.ValorICMSEfetivo = c("vicmsefet");
}

// Reads the substitution, Simples credit and deferral values, all optional, from the same icms
// group as LeICMS.
void TConversorArqErp2DocE::LeICMSST(TDocEmitidoItem* pItem, const std::string& n) {
    const TSeletorDfe& s = *FSeletorDfe;
    const auto c = [&](const char* tag) { return s.LerCurr(P(n, fmt::format("<icms>/<{}>", tag)), false); };
    if (const std::string modbcst = s.LerStr(P(n, "<icms>/<modbcst>"), false); !modbcst.empty()) {
        pItem->ModalidadeBCST = TConvDFe::ConverteModalidadeBCST(TEnumDfe::DfeModalidadeBCSTFromInt(StrToInt(modbcst)));
    }
    pItem->BaseST = c("vbcst");
    // This is the substitution rate picmsst. The destination state's rate of the icmsufdest group
    // goes to AliquotaPartilhaICMSDest in LeICMSUFDestino.
    pItem->AliquotaICMS_UFDestino = c("picmsst");
    pItem->ValorST = c("vicmsst");
    pItem->MVA = c("pmvast");
    pItem->AliquotaReducaoBaseST = c("predbcst");
    pItem->AliquotaCreditoSimples = c("pcredsn");
    pItem->ValorCreditoSimples = c("vcredicmssn");
    pItem->ValorICMSSemDiferimento = c("vicmsop");
    pItem->PercentualDiferimento = c("pdif");
    pItem->ValorICMSDiferido = c("vicmsdif");
}

void TConversorArqErp2DocE::LeIPI(TDocEmitidoEletronicoItem& pItem, const std::string& n) {
    const TSeletorDfe& s = *FSeletorDfe;
    // Padded to three characters, so "5" becomes "005".
    pItem.CodEnqIPI = PreencheEsquerda(s.LerStr(P(n, "<ipi>/<cenq>"), false), U'0', 3);
    pItem.CST_IPI = s.LerStr(P(n, "<ipi>/<cst>"), false);
    pItem.BaseIPI = s.LerCurr(P(n, "<ipi>/<vbc>"), false);
    pItem.AliquotaIPI = s.LerCurr(P(n, "<ipi>/<pipi>"), false);
    pItem.ValorIPI = s.LerCurr(P(n, "<ipi>/<vipi>"), false);
    // A returned-goods item states its IPI in vipidevol: with vipi zero and vipidevol 12.50,
    // ValorIPI becomes 12.50. A non-zero vipi wins.
    if (Currency(pItem.ValorIPI) == Currency()) {
        pItem.ValorIPI = s.LerCurr(P(n, "<ipi>/<vipidevol>"), false);
    }
}

// Runs for goods and services alike. The cst of PIS and of COFINS is mandatory for both kinds,
// while the import tax values and the amounts are optional.
void TConversorArqErp2DocE::LeImpostosFederais(TDocEmitidoEletronicoItem& pItem, const std::string& n) {
    const TSeletorDfe& s = *FSeletorDfe;
    // 10
    pItem.BaseII = s.LerCurr(P(n, "<II>/<vbc>"), false);
    pItem.ValorDespAduaneiras = s.LerCurr(P(n, "<II>/<vdespadu>"), false);
    pItem.ValorII = s.LerCurr(P(n, "<II>/<vii>"), false);
    pItem.ValorIOF = s.LerCurr(P(n, "<II>/<viof>"), false);
    // 11
    pItem.CST_PIS = s.LerStr(P(n, "<PIS>/<cst>"), true);
    pItem.BasePIS = s.LerCurr(P(n, "<PIS>/<vBC>"), false);
    pItem.AliquotaPIS = s.LerCurr(P(n, "<PIS>/<ppis>"), false);
    // The rate in money per unit is kept apart from the percentage rate; COFINS has the same pair.
    pItem.AliquotaPISPorValor = s.LerCurr(P(n, "<PIS>/<valiqprod>"), false);
    pItem.ValorPIS = s.LerCurr(P(n, "<PIS>/<vpis>"), false);
    // 12
    pItem.CST_COFINS = s.LerStr(P(n, "<COFINS>/<cst>"), true);
    pItem.BaseCOFINS = s.LerCurr(P(n, "<COFINS>/<vbc>"), false);
    pItem.AliquotaCOFINS = s.LerCurr(P(n, "<COFINS>/<pcofins>"), false);
    pItem.AliquotaCOFINSPorValor = s.LerCurr(P(n, "<COFINS>/<valiqprod>"), false);
    pItem.ValorCOFINS = s.LerCurr(P(n, "<COFINS>/<vcofins>"), false);
}

void TConversorArqErp2DocE::LeISSQN(TDocEmitidoEletronicoItem& pItem, const std::string& n) {
    const TSeletorDfe& s = *FSeletorDfe;
    // Base, rate and amount are mandatory, so the method must be called only for an item with an
    // issqn group.
    pItem.BaseISS = s.LerCurr(P(n, "<issqn>/<vbc>"), true);
    pItem.AliquotaISS = s.LerCurr(P(n, "<issqn>/<valiq>"), true);
    pItem.ValorISS = s.LerCurr(P(n, "<issqn>/<vissqn>"), true);
    // The file gives the layout's code (1 exigível ... 7); absent, none.
    const std::string indiss = Trim(s.LerStr(P(n, "<issqn>/<indiss>"), false));
    pItem.ExigibilidadeISSQN =
        indiss.empty() ? TEnumExigibilidadeISS::TEnumExigibilidadeISS_Nulo
                       : TConvDFe::ConverteExigibilidadeISS(TEnumDfe::DfeExigibilidadeISSFromInt(StrToInt(indiss)));
}

// Without exactly one such group the method returns quietly and the item's interstate sharing
// fields keep their initial values.
void TConversorArqErp2DocE::LeICMSUFDestino(TDocEmitidoItem* pItem, const std::string& n) {
    const TSeletorDfe& s = *FSeletorDfe;
    if (s.Qtd(P(n, "<icmsufDest>")) != 1) {
        return;
    }
    // Unlike the ICMS helpers, this one reads every value as mandatory: the group is expected
    // complete or not at all.
    const auto c = [&](const char* tag) { return s.LerCurr(P(n, fmt::format("<icmsufdest>/<{}>", tag)), true); };
    pItem->BaseICMSDestino = c("vbcufdest");
    pItem->PercentualFundoPobrezaDest = c("pfcpufdest");
    pItem->AliquotaPartilhaICMSDest = c("picmsufdest");
    pItem->AliquotaPartilhaICMSInter = c("picmsinter");
    pItem->PercentualPartilhaICMSDest = c("picmsinterpart");
    pItem->ValorICMSFundoPobrezaDest = c("vfcpufdest");
    pItem->ValorICMSDest = c("vicmsufdest");
    pItem->ValorICMSOri = c("vicmsufremet");
}

// Code, description and NCM are mandatory. The code serves both as the product's key, which
// NewItem copies to ReferenciaVenda, and as its fiscal code.
std::unique_ptr<TProdutoServico> TConversorArqErp2DocE::NewProduto(const std::string& n) {
    const TSeletorDfe& s = *FSeletorDfe;
    const std::string codigo = s.LerStr(P(n, "<cprod>"), true);
    auto produto = std::make_unique<TProdutoServico>(Variant(codigo));
    produto->CodigoFiscal = codigo;
    produto->SetCodEan(s.LerStr(P(n, "<cean>"), false));
    produto->SetCodEanTrib(s.LerStr(P(n, "<ceantrib>"), false));
    produto->NomPro = s.LerStr(P(n, "<xprod>"), true);
    produto->SetCodNcm(s.LerStr(P(n, "<ncm>"), true));
    // Left untouched when absent, since an empty text is no number to convert.
    if (const std::string ex = s.LerStr(P(n, "<extipi>"), false); !ex.empty()) {
        produto->CodigoExcessaoIPI = StrToInt(ex);
    }
    produto->RefPro = s.LerStr(P(n, "<ceantrib>"), false);
    // The same test as for TipoProduto in NewItem, so an item classed as goods gets no service
    // code.
    produto->CodSrv = s.Qtd(P(n, "<issqn>")) == 1 ? s.LerStr(P(n, "<issqn>/<clistserv>"), false) : std::string();
    return produto;
}

// The unit is built from the mandatory ucom text alone; the import declaration later copies its
// UniMed.
std::unique_ptr<TMedida> TConversorArqErp2DocE::NewUnidadeComercial(const std::string& n) {
    return std::make_unique<TMedida>(FSeletorDfe->LerStr(P(n, "<ucom>"), true));
}

// Kept separate from the commercial unit because goods may be sold by the box and taxed by the
// kilogram, for example.
std::unique_ptr<TMedida> TConversorArqErp2DocE::NewUnidadeTributavel(const std::string& n) {
    return std::make_unique<TMedida>(FSeletorDfe->LerStr(P(n, "<utrib>"), true));
}
