// The items of an issued document (KV_IVE) for the document reader.
#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUDeclaracaoImportacaoDAO.h"
#include "fiscal/documents/KVUDocEmitidoDAO.h"
#include "fiscal/documents/KVUDocEmitidoDAO_campos.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUDeclaracaoImportacao.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/taxrecords/KVUImpostosEstaduais.h"

using namespace docemitidodao;

namespace {

// The item statement: KV_IVE with its grade cell and the cell of its packaging, its stock location, branch and
// price reason.
constexpr const char* kSelectItens =
    "SELECT ive.codfil, ive.sequen, ive.numite, ive.itefis, ive.qtdmov, ive.embqtd, ive.filmat, ive.codmat, "
    "ive.codcor, ive.codtam, ive.qtd_cm, ive.qtdfut, ive.qtdpen, ive.qtdmpb, ive.estpen, ive.vlrmov, ive.vlripi, "
    "ive.comiss, ive.tot_cm, ive.totcmg, ive.sal_cm, ive.vlruni, ive.vlrori, ive.vlrliqrat, ive.subfre, "
    "ive.comind, ive.vlrflx, ive.vlraba, ive.vlrcomsug, ive.vlrfildes, ive.cusrep_frefis, ive.cusmed_fis, "
    "ive.cussim, ive.cuspro, ive.vlrope, ive.vlropefix, ive.vlrluc, ive.perluc, ive.cusmar, ive.desrat, ive.vlrdes, "
    "ive.vlr001, ive.vlr002, ive.vlriss, ive.vlrirr, ive.basicm, ive.iseicm, ive.outicm, ive.basipi, ive.basiss, "
    "ive.vlricm, ive.baspis, ive.vlrpis, ive.bascof, ive.vlrcof, ive.tax001, ive.tax002, ive.mvaven, ive.outtax, "
    "ive.bas_st_com, ive.vlr_st_com, ive.vlricm_com, ive.vlricm_cre, ive.vlricm_est, ive.vlrdeson, ive.codben, "
    "ive.motdeson, ive.perdif, ive.vlrdif, ive.basubs, ive.substt, ive.vlrfre, ive.vlrseg, ive.desicm, ive.vlribp, "
    "ive.substt_fut, ive.vlribpfed, ive.vlribpest, ive.vlribpmun, ive.basipical, ive.vlripical, ive.ipitra, "
    "ive.vlrsoc, ive.vlricmdes, ive.vlricmori, ive.basicmdes, ive.vlrsim, ive.bas_ii, ive.vlr_ii, ive.vlradu, "
    "ive.vlrafr, ive.vlrant, ive.vlrpiscre, ive.vlrcofcre, ive.bascofret, ive.taxpisret, ive.taxcofret, "
    "ive.taxsocret, ive.vlrpisret, ive.vlrcofret, ive.vlrsocret, "
    "ive.natfis, ive.sitipi, ive.sitpis, ive.sitcof, ive.codcst, "
    "ive.basfcp, ive.perfcp, ive.vlrfcp, ive.basfcp_st, ive.perfcp_st, ive.vlrfcp_st, ive.basfcp_ret, "
    "ive.perfcp_ret, ive.vlrfcp_ret, ive.percon_st, "
    "ive.redite, ive.taxiss, ive.taxirr, ive.perpis, ive.percof, ive.taxicm, ive.taxipi, ive.peropp, ive.alisim, "
    "ive.redsub, ive.icmint, ive.alipisvlr, ive.alicofvlr, ive.taxipical, ive.perfcpdes, ive.vlricmfcp, "
    "ive.perparicm, ive.icmintdes, ive.taxicmdes, ive.perpiscre, ive.percofcre, "
    "ive.sitmov, ive.lanest, ive.tippro, ive.sitiss, ive.natbcc, ive.vincul, ive.icmtip, ive.sitkit, ive.tip001, "
    "ive.flgfut, ive.penatu, ive.codori, ive.frmpre, ive.traimp, "
    "ive.fillot, ive.seqlot, ive.filbsc, ive.id_bsc, ive.itecsc, ive.codmul, ive.datinc, ive.datcan, ive.coduid, "
    "ive.promoc, ive.export, ive.filori, ive.numori, ive.iteori, ive.embori, ive.ord_cm, ive.numext, ive.filvdd, "
    "ive.codvdd, ive.calsub, ive.sittri, ive.devvin, ive.impkit, ive.indrep, ive.estorn, ive.prosug, ive.expfis, "
    "ive.numext_dep, ive.kitori, ive.filicoori, ive.seqicoori, ive.numicoori, ive.desite, ive.codmot, ive.codcnc, "
    "ive.filres, ive.fildev, ive.assina, ive.filoip, ive.seqoip, ive.numadi, ive.seqmer, "
    "coalesce(ive.codces,ipr.codces) as codces, coalesce(ive.codenq,ipr.codenq) as codenq, "
    "ipr.codces as pro_codces, ipr.codenq as pro_codenq, "
    "coalesce(ipremb.meduni,ipr.meduni) as emb_meduni, ipr.meduni, "
    "coalesce(ipremb.refpro,ipr.refpro) as codean, ipr.refpro as codean_trib, "
    "ive.codean as ive_codean, fil.codibg as fil_codibg, fil.ufloja, fil.regesp, dmul.desmul, "
    "ipr.refpro, ipr.refbas, ipr.codext, ipr.codncm, ipr.codfis, ipr.nompro, ipr.filmar, ipr.codmar, ipr.class1, "
    "ipr.class2, ipr.class3, ipr.class4, ipr.depart, ipr.per_ii, ipr.oripro, ipr.codsrv, ipr.iiptpr "
    "FROM KV_IVE ive "
    "inner join TV_IPR_FAST ipr on ipr.filmat = ive.filmat and ipr.codmat = ive.codmat and ipr.codcor = ive.codcor "
    "and ipr.codtam = ive.codtam "
    "left join TV_IPR_FAST ipremb on ipremb.filmat = ive.filmat and ipremb.codmat = ive.codmat "
    "and ipremb.codcor = ive.codcor and ipremb.codtam = ive.embori "
    "inner join TD_MUL dmul on dmul.codtab = ive.codmul "
    "inner join TD_FIL fil on fil.codfil = ive.codfil "
    "left join TD_MVP dmvp on dmvp.codtab = ive.codmot "
    "WHERE ive.codfil = :codfil AND ive.sequen = :sequen";

using I = TDocEmitidoItem;
using F = const TDbField&;

// Flag columns count as true on exactly "T". Another text, a lower-case "t" included, gives false
// without raising, so a new flag column must store its true value as "T" to be read through this.
bool ComT(F f) {
    return f.AsString() == "T";
}

// Step 1.
const TLeitura<I> kQuantidades[] = {
    {"NUMITE", [](I& i, F f) { i.NumeroItem = f.AsInteger(); }},
    {"CODFIS", [](I& i, F f) { i.ReferenciaVenda = f.AsString(); }},
    {"QTDMOV",
     [](I& i, F f) {
         // One column feeds two properties, which is why this entry has a longer body than its
         // neighbours. A row with QTDMOV 12 leaves both Quantidade and QuantidadeTributada at 12,
         // even when the item's two units of measure differ. A summary row does not pass through
         // this table and sets Quantidade alone.
         i.Quantidade = f.AsCurrency();
         i.QuantidadeTributada = f.AsCurrency();
     }},
    {"EMBQTD", [](I& i, F f) { i.EmbQtd = f.AsCurrency(); }},
    {"QTD_CM", [](I& i, F f) { i.QuantidadeCM = f.AsCurrency(); }},
    {"QTDFUT", [](I& i, F f) { i.QuantidadeEntregaFut = f.AsCurrency(); }},
    {"QTDPEN", [](I& i, F f) { i.QuantidadePendente = f.AsCurrency(); }},
    {"QTDMPB", [](I& i, F f) { i.QuantidadeMPB = f.AsCurrency(); }},
    {"ESTPEN", [](I& i, F f) { i.EstornoQtdPendente = f.AsCurrency(); }},
};

// Step 3.
const TLeitura<I> kComissoes[] = {
    {"COMISS", [](I& i, F f) { i.ValorComissao = f.AsCurrency(); }},
    {"TOT_CM", [](I& i, F f) { i.TotalCM = f.AsCurrency(); }},
    {"TOTCMG", [](I& i, F f) { i.TotalCMG = f.AsCurrency(); }},
    {"SAL_CM", [](I& i, F f) { i.SaldoCM = f.AsCurrency(); }},
    {"VLRUNI", [](I& i, F f) { i.ValorUnitario = f.AsFloat(); }},
};

// Step 5.
const TLeitura<I> kCustos[] = {
    {"VLRORI", [](I& i, F f) { i.ValorOriginal = f.AsCurrency(); }},
    {"VLRLIQRAT", [](I& i, F f) { i.VlrLiqRatOriginal = f.AsCurrency(); }},
    {"SUBFRE", [](I& i, F f) { i.SubsidioDeFrete = f.AsCurrency(); }},
    {"COMIND", [](I& i, F f) { i.ValorComissaoIndicador = f.AsCurrency(); }},
    {"VLRFLX", [](I& i, F f) { i.ValorJurosFlex = f.AsCurrency(); }},
    {"VLRABA", [](I& i, F f) { i.ValorAbatimentoLote = f.AsCurrency(); }},
    {"VLRCOMSUG", [](I& i, F f) { i.ValorComissaoProSug = f.AsCurrency(); }},
    {"VLRFILDES", [](I& i, F f) { i.ValorFilialDestino = f.AsCurrency(); }},
    {"CUSREP_FREFIS", [](I& i, F f) { i.ValorCustoUltEnt = f.AsCurrency(); }},
    {"CUSMED_FIS", [](I& i, F f) { i.ValorCustoMedioFiscal = f.AsCurrency(); }},
    {"CUSSIM", [](I& i, F f) { i.ValorCustoSimulado = f.AsCurrency(); }},
    {"CUSPRO", [](I& i, F f) { i.ValorCustoProduto = f.AsCurrency(); }},
    {"VLROPE", [](I& i, F f) { i.ValorDespesasOper = f.AsCurrency(); }},
    {"VLROPEFIX", [](I& i, F f) { i.ValorDespesasOperFixas = f.AsCurrency(); }},
    {"VLRLUC", [](I& i, F f) { i.ValorLucro = f.AsCurrency(); }},
    {"PERLUC", [](I& i, F f) { i.PercentualLucro = f.AsCurrency(); }},
    {"CUSMAR", [](I& i, F f) { i.ValorCustoMarkup = f.AsCurrency(); }},
};

// Step 8.
const TLeitura<I> kImpostos[] = {
    {"VLR001", [](I& i, F f) { i.Vlr001 = f.AsCurrency(); }},
    {"VLR002", [](I& i, F f) { i.Vlr002 = f.AsCurrency(); }},
    {"VLRISS", [](I& i, F f) { i.ValorISS = f.AsCurrency(); }},
    {"VLRIRR", [](I& i, F f) { i.ValorIRRF = f.AsCurrency(); }},
    {"BASICM", [](I& i, F f) { i.BaseICMS = f.AsCurrency(); }},
    {"ISEICM", [](I& i, F f) { i.BaseICMSIsento = f.AsCurrency(); }},
    {"OUTICM", [](I& i, F f) { i.BaseICMSOutros = f.AsCurrency(); }},
    {"BASIPI", [](I& i, F f) { i.BaseIPI = f.AsCurrency(); }},
    {"VLRIPI", [](I& i, F f) { i.ValorIPI = f.AsCurrency(); }},
    {"BASISS", [](I& i, F f) { i.BaseISS = f.AsCurrency(); }},
    {"VLRICM", [](I& i, F f) { i.ValorICMS = f.AsCurrency(); }},
    {"BASPIS", [](I& i, F f) { i.BasePIS = f.AsCurrency(); }},
    {"VLRPIS", [](I& i, F f) { i.ValorPIS = f.AsCurrency(); }},
    {"BASCOF", [](I& i, F f) { i.BaseCOFINS = f.AsCurrency(); }},
    {"VLRCOF", [](I& i, F f) { i.ValorCOFINS = f.AsCurrency(); }},
    {"TAX001", [](I& i, F f) { i.Tax001 = f.AsCurrency(); }},
    {"TAX002", [](I& i, F f) { i.Tax002 = f.AsCurrency(); }},
    {"MVAVEN", [](I& i, F f) { i.MVA = f.AsCurrency(); }},
    {"OUTTAX", [](I& i, F f) { i.OutrasTaxas = f.AsCurrency(); }},
    {"BAS_ST_COM", [](I& i, F f) { i.BaseStCompra = f.AsCurrency(); }},
    {"VLR_ST_COM", [](I& i, F f) { i.ValorStCompra = f.AsCurrency(); }},
    {"VLRICM_COM", [](I& i, F f) { i.ValorICMSCompra = f.AsCurrency(); }},
    {"VLRICM_CRE", [](I& i, F f) { i.ValorICMSCredito = f.AsCurrency(); }},
    {"VLRICM_EST", [](I& i, F f) { i.ValorICMSEstorno = f.AsCurrency(); }},
    {"VLRDESON", [](I& i, F f) { i.ValorICMSDesonerado = f.AsCurrency(); }},
    {"CODBEN", [](I& i, F f) { i.CodigoBeneficioFiscal = f.AsString(); }},
    {"MOTDESON", [](I& i, F f) { i.MotivoDesoneracao = TEnum::MotivoDesoneracaoFromInt(f.AsInteger()); }},
    {"PERDIF", [](I& i, F f) { i.PercentualDiferimento = f.AsCurrency(); }},
    {"VLRDIF", [](I& i, F f) { i.ValorICMSDiferido = f.AsCurrency(); }},
    {"BASUBS", [](I& i, F f) { i.BaseST = f.AsCurrency(); }},
    {"SUBSTT", [](I& i, F f) { i.ValorST = f.AsCurrency(); }},
    {"VLRFRE", [](I& i, F f) { i.ValorFrete = f.AsCurrency(); }},
    {"VLRSEG", [](I& i, F f) { i.ValorSeguro = f.AsCurrency(); }},
    {"DESICM", [](I& i, F f) { i.ValorICMSIsencao = f.AsCurrency(); }},
    {"VLRIBP", [](I& i, F f) { i.ImpostosTotaisIBPT = f.AsCurrency(); }},
    {"SUBSTT_FUT", [](I& i, F f) { i.ValorSTVinculoFuturo = f.AsCurrency(); }},
    {"VLRIBPFED", [](I& i, F f) { i.ImpostosFederaisIBPT = f.AsCurrency(); }},
    {"VLRIBPEST", [](I& i, F f) { i.ImpostosEstaduaisIBPT = f.AsCurrency(); }},
    {"VLRIBPMUN", [](I& i, F f) { i.ImpostosMunicipaisIBPT = f.AsCurrency(); }},
    {"BASIPICAL", [](I& i, F f) { i.BaseIPICalc = f.AsCurrency(); }},
    {"VLRIPICAL", [](I& i, F f) { i.ValorIPICalc = f.AsCurrency(); }},
    {"IPITRA", [](I& i, F f) { i.ValorIPITransf = f.AsCurrency(); }},
    {"VLRSOC", [](I& i, F f) { i.ValorContribuicaoSocial = f.AsCurrency(); }},
    {"VLRICMDES", [](I& i, F f) { i.ValorICMSDest = f.AsCurrency(); }},
    {"VLRICMORI", [](I& i, F f) { i.ValorICMSOri = f.AsCurrency(); }},
    {"BASICMDES", [](I& i, F f) { i.BaseICMSDestino = f.AsCurrency(); }},
    {"VLRSIM", [](I& i, F f) { i.ValorCreditoSimples = f.AsCurrency(); }},
    {"BAS_II", [](I& i, F f) { i.BaseII = f.AsCurrency(); }},
    {"VLR_II", [](I& i, F f) { i.ValorII = f.AsCurrency(); }},
    {"VLRADU", [](I& i, F f) { i.ValorDespAduaneiras = f.AsCurrency(); }},
    {"VLRAFR", [](I& i, F f) { i.ValorAFRMM = f.AsCurrency(); }},
    {"VLRANT", [](I& i, F f) { i.ValorAntiDumping = f.AsCurrency(); }},
    {"VLRPISCRE", [](I& i, F f) { i.ValorPISCredito = f.AsCurrency(); }},
    {"VLRCOFCRE", [](I& i, F f) { i.ValorCOFINSCredito = f.AsCurrency(); }},
    {"BASCOFRET", [](I& i, F f) { i.BaseRetencao = f.AsCurrency(); }},
    {"TAXPISRET", [](I& i, F f) { i.AliquotaPISRetido = f.AsCurrency(); }},
    {"TAXCOFRET", [](I& i, F f) { i.AliquotaCOFINSRetido = f.AsCurrency(); }},
    {"TAXSOCRET", [](I& i, F f) { i.AliquotaCSLLRetido = f.AsCurrency(); }},
    {"VLRPISRET", [](I& i, F f) { i.ValorPISRetido = f.AsCurrency(); }},
    {"VLRCOFRET", [](I& i, F f) { i.ValorCOFINSRetido = f.AsCurrency(); }},
    {"VLRSOCRET", [](I& i, F f) { i.ValorCSLLRetido = f.AsCurrency(); }},
};

// Steps 9 and 10.
const TLeitura<I> kSituacoesTributarias[] = {
    {"NATFIS", [](I& i, F f) { i.Cfop = f.AsString(); }},
    {"SITIPI", [](I& i, F f) { i.CST_IPI = f.AsString(); }},
    {"SITPIS", [](I& i, F f) { i.CST_PIS = f.AsString(); }},
    {"SITCOF", [](I& i, F f) { i.CST_COFINS = f.AsString(); }},
    {"CODCST", [](I& i, F f) { i.CST_ICMS = f.AsString(); }},
    {"BASFCP", [](I& i, F f) { i.BaseFCP = f.AsCurrency(); }},
    {"PERFCP", [](I& i, F f) { i.PercentualFCP = f.AsCurrency(); }},
    {"VLRFCP", [](I& i, F f) { i.ValorFCP = f.AsCurrency(); }},
    {"BASFCP_ST", [](I& i, F f) { i.BaseFcpST = f.AsCurrency(); }},
    {"PERFCP_ST", [](I& i, F f) { i.PercentualFcpST = f.AsCurrency(); }},
    {"VLRFCP_ST", [](I& i, F f) { i.ValorFcpST = f.AsCurrency(); }},
    {"BASFCP_RET", [](I& i, F f) { i.BaseFcpRetida = f.AsCurrency(); }},
    {"PERFCP_RET", [](I& i, F f) { i.PercentualFcpRetido = f.AsCurrency(); }},
    {"VLRFCP_RET", [](I& i, F f) { i.ValorFcpRetido = f.AsCurrency(); }},
    {"PERCON_ST", [](I& i, F f) { i.PercetualConsumidorST = f.AsCurrency(); }},
};

// Step 12.
const TLeitura<I> kAliquotas[] = {
    {"REDITE", [](I& i, F f) { i.AliquotaReducao = f.AsCurrency(); }},
    {"TAXISS", [](I& i, F f) { i.AliquotaISS = f.AsCurrency(); }},
    {"TAXIRR", [](I& i, F f) { i.AliquotaIRRF = f.AsCurrency(); }},
    {"PERPIS", [](I& i, F f) { i.AliquotaPIS = f.AsCurrency(); }},
    {"PERCOF", [](I& i, F f) { i.AliquotaCOFINS = f.AsCurrency(); }},
    {"TAXICM", [](I& i, F f) { i.AliquotaICMS = f.AsCurrency(); }},
    {"TAXIPI", [](I& i, F f) { i.AliquotaIPI = f.AsCurrency(); }},
    {"PEROPP", [](I& i, F f) { i.AliquotaBCOperProp = f.AsCurrency(); }},
    {"ALISIM", [](I& i, F f) { i.AliquotaCreditoSimples = f.AsCurrency(); }},
    {"REDSUB", [](I& i, F f) { i.AliquotaReducaoBaseST = f.AsCurrency(); }},
    {"ICMINT", [](I& i, F f) { i.AliquotaICMS_UFDestino = f.AsCurrency(); }},
    {"ALIPISVLR", [](I& i, F f) { i.AliquotaPISPorValor = f.AsCurrency(); }},
    {"ALICOFVLR", [](I& i, F f) { i.AliquotaCOFINSPorValor = f.AsCurrency(); }},
    {"TAXIPICAL", [](I& i, F f) { i.AliquotaIPICalc = f.AsCurrency(); }},
    {"PERFCPDES", [](I& i, F f) { i.PercentualFundoPobrezaDest = f.AsCurrency(); }},
    {"VLRICMFCP", [](I& i, F f) { i.ValorICMSFundoPobrezaDest = f.AsCurrency(); }},
    {"PERPARICM", [](I& i, F f) { i.PercentualPartilhaICMSDest = f.AsCurrency(); }},
    {"ICMINTDES", [](I& i, F f) { i.AliquotaPartilhaICMSDest = f.AsCurrency(); }},
    {"TAXICMDES", [](I& i, F f) { i.AliquotaPartilhaICMSInter = f.AsCurrency(); }},
    {"PERPISCRE", [](I& i, F f) { i.AliquotaPISCredito = f.AsCurrency(); }},
    {"PERCOFCRE", [](I& i, F f) { i.AliquotaCOFINSCredito = f.AsCurrency(); }},
};

// Step 13.
const TLeitura<I> kEnumeracoes[] = {
    {"SITMOV", [](I& i, F f) { i.Situacao = TEnum::SituacaoItemFromStr(f.AsString()); }},
    {"LANEST", [](I& i, F f) { i.LancaEstoque = TEnum::LancaEstoqueFromStr(f.AsString()); }},
    {"TIPPRO", [](I& i, F f) { i.TipoProduto = TEnum::TipoProdutoFromStr(f.AsString()); }},
    {"SITISS", [](I& i, F f) { i.SituacaoISS = TEnum::SitTributISSQNFromStr(f.AsString()); }},
    {"NATBCC", [](I& i, F f) { i.NatCredPISCOFINS = TEnum::NatCredPISCOFINSFromStr(f.AsString()); }},
    {"VINCUL", [](I& i, F f) { i.Vinculo = TEnum::VinculoItemFromStr(f.AsString()); }},
    {"ICMTIP", [](I& i, F f) { i.TipoTributacao = TEnum::TipoTributacaoFromStr(f.AsString()); }},
    {"SITKIT", [](I& i, F f) { i.SitKit = TEnum::SitKitFromStr(f.AsString()); }},
    {"TIP001", [](I& i, F f) { i.Tipo001 = TEnum::TipoProduto001FromStr(f.AsString()); }},
    {"FLGFUT", [](I& i, F f) { i.EntregaFutura = TEnum::EntregaFuturaFromStr(f.AsString()); }},
    {"PENATU", [](I& i, F f) { i.PenAtu = TEnum::PenAtuFromStr(f.AsString()); }},
    {"CODORI", [](I& i, F f) { i.OrigemProduto = TEnum::OrigemProdutoFromInt(f.AsInteger()); }},
    {"FRMPRE", [](I& i, F f) { i.FormadorPreco = TEnum::FormadorPrecoFromStr(f.AsString()); }},
    {"TRAIMP",
     [](I& i, F f) { i.SituacaoTransitoImportacao = TEnum::SituacaoTransitoImportacaoFromStr(f.AsString()); }},
};

// Step 14, the plain values among the linked records.
const TLeitura<I> kVinculos[] = {
    {"DATINC", [](I& i, F f) { i.DataInclusao = f.AsDateTime(); }},
    {"DATCAN", [](I& i, F f) { i.DataCancelamento = f.AsDateTime(); }},
    {"EXPORT", [](I& i, F f) { i.Exportado = ComT(f); }},
    {"ITEORI", [](I& i, F f) { i.OrigemItem = f.AsInteger(); }},
    {"EMBORI", [](I& i, F f) { i.EmbOri = f.AsInteger(); }},
    {"ORD_CM", [](I& i, F f) { i.OrdemCM = f.AsInteger(); }},
    {"NUMEXT", [](I& i, F f) { i.CodigoExterno = f.AsString(); }},
    {"CALSUB", [](I& i, F f) { i.CalSub = f.AsString(); }},
    {"SITTRI", [](I& i, F f) { i.SitTriChave = f.AsInteger(); }},
    {"DEVVIN", [](I& i, F f) { i.DevolucaoVinculada = ComT(f); }},
    {"IMPKIT", [](I& i, F f) { i.ItemKitImpresso = ComT(f); }},
    {"PROMOC", [](I& i, F f) { i.Promocional = ComT(f); }},
    {"INDREP", [](I& i, F f) { i.RepasseSTInterestadual = ComT(f); }},
    {"ESTORN", [](I& i, F f) { i.Estornado = ComT(f); }},
    {"PROSUG", [](I& i, F f) { i.Sugerido = ComT(f); }},
    {"EXPFIS", [](I& i, F f) { i.ExportadoFiscal = ComT(f); }},
    {"NUMEXT_DEP", [](I& i, F f) { i.NumeroExternoDep = f.AsString(); }},
    {"IVE_CODEAN", [](I& i, F f) { i.SetEAN(f.AsString()); }},
    {"KITORI", [](I& i, F f) { i.ItemHeaderKit = f.AsInteger(); }},
    {"NUMICOORI", [](I& i, F f) { i.OrigemItemCompra = f.AsInteger(); }},
    {"ITEFIS", [](I& i, F f) { i.NumeroItemFiscal = f.AsInteger(); }},
    {"DESITE", [](I& i, F f) { i.DescricaoItem = f.AsString(); }},
    {"CODMOT", [](I& i, F f) { i.MotivoPrecoChave = f.AsInteger(); }},
    {"CODCNC", [](I& i, F f) { i.ConcorrenteChave = f.AsInteger(); }},
    {"FILRES", [](I& i, F f) { i.FilReserva = f.AsString(); }},
    {"FILDEV", [](I& i, F f) { i.FilDevolucao = f.AsString(); }},
    {"CODCES", [](I& i, F f) { i.CESTChave = f.AsString(); }},
    {"CODENQ", [](I& i, F f) { i.CodEnqIPI = PreencheEsquerda(f.AsString(), U'0', 3); }},
    {"ASSINA", [](I& i, F f) { i.Assinatura = f.AsString(); }},
};

// The grade cell with what a summary reads of it.
std::unique_ptr<TProdutoServico> NovoProduto(const TCampos& c) {
    // The key is the raw text of the four grade columns joined in this order with no separator, so
    // the padding of the columns is part of it. A CODCOR of "003" enters the key as "003" although
    // Codcor below becomes 3; building the key from the converted numbers would give a different
    // one.
    auto p = std::make_unique<TProdutoServico>(
        Variant(c.Texto("FILMAT") + c.Texto("CODMAT") + c.Texto("CODCOR") + c.Texto("CODTAM")));
    // These seven fields are filled for both summary and full rows. What a full row needs beyond
    // them belongs in LeProduto, so that the summary path stays short.
    p->Filmat = c.Texto("FILMAT");
    p->Codmat = c.Texto("CODMAT");
    // Colour and size come as text and are stored as numbers. A blank column gives 0, while a text
    // that is not a number raises, which ends the whole load and not just this item.
    p->Codcor = InteiroDoTexto(c.Texto("CODCOR"));
    p->Codtam = InteiroDoTexto(c.Texto("CODTAM"));
    p->RefPro = c.Texto("REFPRO");
    p->RefBas = c.Texto("REFBAS");
    p->CodExt = c.Texto("CODEXT");
    return p;
}

// Step 7, what a full row adds.
void LeProduto(TProdutoServico& p, const TCampos& c) {
    // CODEAN and CODEAN_TRIB differ when the item was sold in a packaging. The statement's left
    // join looks for the cell whose size is EMBORI: if found, its REFPRO becomes CODEAN, otherwise
    // the item's own cell supplies it. CODEAN_TRIB comes from the item's own cell in both cases.
    p.SetCodEan(c.Texto("CODEAN"));
    p.SetCodEanTrib(c.Texto("CODEAN_TRIB"));
    p.SetCodNcm(c.Texto("CODNCM"));
    p.NomPro = c.Texto("NOMPRO");
    p.FilMar = c.Texto("FILMAR");
    p.CodMar = c.Texto("CODMAR");
    // CODFIS fills two properties of the product here, and the item's own ReferenciaVenda is read
    // from the same column, so the three agree after a full read.
    p.CodigoFiscal = c.Texto("CODFIS");
    p.ReferenciaVenda = c.Texto("CODFIS");
    // The PRO_ columns carry the product's present codes. The item's CESTChave and CodEnqIPI come
    // from CODCES and CODENQ, where the statement prefers the code stored on the item and falls
    // back to the product's. An item stored with one code whose product now has another therefore
    // shows both, one on each object.
    p.CodCEST = c.Texto("PRO_CODCES");
    p.CodEnqIPI = c.Texto("PRO_CODENQ");
    // The class and department columns are text as well: " 12 " becomes 12 and a blank becomes 0,
    // so 0 stands for a blank column as well as for a stored zero.
    p.Classe1 = InteiroDoTexto(c.Texto("CLASS1"));
    p.Classe2 = InteiroDoTexto(c.Texto("CLASS2"));
    p.Classe3 = InteiroDoTexto(c.Texto("CLASS3"));
    p.Classe4 = InteiroDoTexto(c.Texto("CLASS4"));
    p.Departamento = InteiroDoTexto(c.Texto("DEPART"));
    p.PercentualImpostoImportacao = c.Valor("PER_II");
    // The product's origin is text and passes through an integer first, so a blank column is
    // converted as origin 0. The item has its own OrigemProduto, read from CODORI by kEnumeracoes,
    // and the two may differ.
    p.OrigemProduto = TEnum::OrigemProdutoFromInt(InteiroDoTexto(c.Texto("ORIPRO")));
    p.CodSrv = c.Texto("CODSRV");
    p.IipTpr = c.Texto("IIPTPR");
}

// Step 2 and step 4 (floating point, 10 places).
void LeValoresSemIPI(TDocEmitidoItem& i, const TCampos& c) {
    // Both amounts are taken from the row and not from the item, so this step does not depend on
    // leImpostos having filled ValorIPI, which happens later.
    const Currency vlrmov = c.Valor("VLRMOV"), vlripi = c.Valor("VLRIPI");
    const auto abs = [](Currency v) { return v < Currency() ? -v : v; };
    // For a negative movement the IPI is taken off the magnitude and the sign is put back, so the
    // sign stored in VLRIPI does not matter. A sale of 110 with IPI 10 gives 100. A return of -110
    // gives -(110 - 10) = -100 whether VLRIPI holds 10 or -10; a plain subtraction would give -120
    // for the first of these.
    i.ValorTotalSemIPI = vlrmov >= Currency() ? vlrmov - vlripi : -(abs(vlrmov) - abs(vlripi));
    const double qtdmov = c.Real("QTDMOV");
    const double semIPI = Currency(i.ValorTotalSemIPI).ToDouble();
    // A zero quantity would divide by zero, so the whole net value then stands as the unit value.
    // Otherwise the division is done in double to keep the ten places: 100 over 3 gives
    // 33.3333333333. When value and quantity are both negative the unit value comes out positive,
    // as in -100 / -4 = 25.
    i.ValorUnitarioTributado = qtdmov == 0 ? semIPI : ArredondaValor(semIPI / qtdmov, 10);
}

// Step 6: a return's non-negative value and a sale's negative one are discounts, the others surcharges, each
// column by its own sign.
void LeDescontosAcrescimos(TDocEmitidoItem& i, const TCampos& c) {
    // The direction comes from the sign of VLRMOV, and an item whose value is zero is treated like
    // a return. The sign of the discount column is then read against that direction, so neither
    // sign alone tells a discount from a surcharge.
    const bool devolucao = c.Valor("VLRMOV") <= Currency();
    const auto desconto = [&](Currency v) { return devolucao ? v >= Currency() : v < Currency(); };
    const Currency desrat = c.Valor("DESRAT"), vlrdes = c.Valor("VLRDES");
    // The amount goes to one property of the pair and the other is set to zero, with the column's
    // sign kept. In a sale, DESRAT -5 gives DocDescontoRateado -5 and DocAcrescimoRateado 0, while
    // DESRAT 5 gives 0 and 5. In a return, 5 is a discount of 5. A zero column leaves both at zero
    // on either path.
    i.DocDescontoRateado = desconto(desrat) ? desrat : Currency();
    i.DocAcrescimoRateado = desconto(desrat) ? Currency() : desrat;
    // VLRDES is judged apart from DESRAT, so one item can carry a discount of its own together
    // with a surcharge shared out from the document.
    i.Desconto = desconto(vlrdes) ? vlrdes : Currency();
    i.Acrescimo = desconto(vlrdes) ? Currency() : vlrdes;
}

} // namespace

// Reads the items of one document in a single pass over kSelectItens. The rows are turned into
// items by the column tables above, by the small readers for values that need arithmetic, and by
// look-ups for the tax records. Delivery address, Modelo and Filial of pDocEmitido steer those
// look-ups, so they must be filled before this call. The caller owns the returned list, which is
// empty and not null when the document has no items. An exception in one item discards the whole
// list.
std::unique_ptr<TKorvelList<TDocEmitidoItem>>
TDocEmitidoDAO::ConsultaInternaItens(const std::string& pCodfil, const std::string& pSequen, TDocEmitido* pDocEmitido) {
    // Tested before the query is opened: the document is handed to the item constructor and
    // dereferenced in step 11, so a null pointer would otherwise show up only in the middle of the
    // rows.
    if (pDocEmitido == nullptr)
        throw TKorvelException("Documento não informado. [TDocEmitidoDAO.ConsultaInternaItens]");
    // A wide join whose planning outweighs reading the rows: prepared once per session.
    auto q = AbreConsultaLojane(
        FDB,
        [&](TSqlAdd& sql) {
            // The statement is one constant text and the document's key enters through parameters
            // alone. That lets the prepared statement serve one document after another; joining
            // values into the text would make a new statement for each.
            sql.Add(kSelectItens);
            sql.SetParam("codfil", pCodfil);
            sql.SetParam("sequen", pSequen);
        },
        true);
    // The index and the readers below hold pointers to the fields of this open query. They stay
    // usable while q is alive and open, and they give the values of the row the query stands on,
    // which is why they are built once outside the loop.
    const TCampos c(*q);
    // The columns of the tables found once for all rows.
    const TLeituraCampos leQuantidades(c, kQuantidades);
    // Building a reader looks up its columns by name, and a missing one raises here, before the
    // first row and even when there are no rows or a summary is wanted. A new entry in one of the
    // tables therefore needs its column, or its alias, in kSelectItens as well.
    const TLeituraCampos leComissoes(c, kComissoes);
    const TLeituraCampos leCustos(c, kCustos);
    const TLeituraCampos leImpostos(c, kImpostos);
    const TLeituraCampos leSituacoes(c, kSituacoesTributarias);
    const TLeituraCampos leAliquotas(c, kAliquotas);
    const TLeituraCampos leEnumeracoes(c, kEnumeracoes);
    // Columns such as IVE_CODEAN, CODCES and CODENQ in this table are aliases given by the
    // statement. Renaming an alias there without changing the table makes this line raise.
    const TLeituraCampos leVinculos(c, kVinculos);
    auto lista = std::make_unique<TKorvelList<TDocEmitidoItem>>();
    for (; !q->Eof(); q->Next()) {
        // The key joins CODFIL, SEQUEN and NUMITE as text, which tells the items of one document
        // apart. The object is the electronic kind of item although the list is declared on its
        // base type.
        auto item = std::make_unique<TDocEmitidoEletronicoItem>(
            c.Texto("CODFIL") + c.Texto("SEQUEN") + c.Texto("NUMITE"), pDocEmitido);
        TDocEmitidoItem& i = *item;
        // The product comes first on both paths: LeProduto dereferences it and the tax look-ups
        // receive its pointer, so moving this below them would hand them an item with no product.
        i.Produto = NovoProduto(c);
        // A summary stops after the product's identity and five plain fields. Tax records, lot,
        // unit, stock location and the other linked objects are not created here, so code that
        // works on a summary must not count on those pointers.
        if (FDocumentoResumido) {
            // Read straight by name, since the table readers would fill many more properties. The
            // columns and conversions repeat those of kQuantidades and kVinculos, so a change to
            // one of these five fields has to be made in both places.
            i.NumeroItem = c.Inteiro("NUMITE");
            i.NumeroItemFiscal = c.Inteiro("ITEFIS");
            i.Quantidade = c.Valor("QTDMOV");
            i.EmbQtd = c.Valor("EMBQTD");
            i.ReferenciaVenda = c.Texto("CODFIS");
            lista->Add(std::move(item));
            continue;
        }
        leQuantidades(i);
        // Steps 2 and 4 are done together because the unit value is derived from the net total.
        LeValoresSemIPI(i, c);
        leComissoes(i);
        leCustos(i);
        LeDescontosAcrescimos(i, c);
        // Completes the product before the tax look-ups below receive it, so that they are given
        // one with its fiscal codes, classes and origin already filled.
        LeProduto(*i.Produto, c);
        leImpostos(i);
        leSituacoes(i);
        // Step 11.
        TLojaneUtilDAO& util = *Util();
        // State and regime are those of the item's branch, from the join with TD_FIL. They are
        // reused for the destination look-up, which changes the state and keeps the same regime.
        const std::string ufLoja = c.Texto("UFLOJA");
        const int regesp = c.Inteiro("REGESP");
        i.ImpostosUFOrigem = util.DadosImpostosEstaduais(i.Produto.get(), ufLoja, regesp);
        // Without a tax record for the branch's state the load fails as a whole. The test also
        // protects daOrigem below, which dereferences this record to copy it.
        if (!i.ImpostosUFOrigem)
            throw TKorvelException("Impostos Estaduais para a UF de Origem (" + ufLoja + ")" +
                                   " não encontrados. [ConsultaInternaItens]");
        // The branch's state is read once: a destination in it is the same row, kept apart for the item.
        const auto daOrigem = [&] { return std::make_unique<TImpostosEstaduais>(*i.ImpostosUFOrigem); };
        // The destination gets a look-up of its own when there is a delivery address, its state is
        // filled and differs from the branch's, and the document is an NF-e. With a branch in SP
        // and delivery in RJ, an NF-e looks up RJ, while an NFC-e takes a copy of the SP record,
        // as does an NF-e delivered within SP.
        const TEndereco* entrega = pDocEmitido->EnderecoDeEntrega;
        if (entrega && !entrega->SiglaUF.empty() && entrega->SiglaUF != ufLoja &&
            pDocEmitido->Modelo == TEnumModeloDocumento::mdNFe) {
            i.ImpostosUFDestino = util.DadosImpostosEstaduais(i.Produto.get(), entrega->SiglaUF, regesp);
            // A state without a record is tolerated for the destination, unlike for the origin:
            // the item goes on with the origin's figures, so ImpostosUFDestino may describe the
            // branch's state even in an interstate sale.
            if (!i.ImpostosUFDestino)
                i.ImpostosUFDestino = daOrigem();
        } else {
            i.ImpostosUFDestino = daOrigem();
        }
        if (!i.ImpostosUFDestino)
            throw TKorvelException("Impostos Estaduais para a UF de Destino (" + ufLoja + ")" +
                                   " não encontrados. [ConsultaInternaItens]");
        // The three levels are looked up by different keys: state taxes by state and regime,
        // federal ones by the document's Filial, and municipal ones by the branch's FIL_CODIBG.
        i.ImpostosFederais = util.DadosImpostosFederais(i.Produto.get(), pDocEmitido->Filial);
        i.ImpostosMunicipais = util.DadosImpostosMunicipais(i.Produto.get(), c.Inteiro("FIL_CODIBG"));
        // These rates are the ones stored with the item in KV_IVE. They are not taken from the tax
        // records just looked up, so a later change to those records does not alter what an issued
        // item shows.
        leAliquotas(i);
        // Stored codes become enumerations. CODORI is converted from an integer and the others
        // from their text, so a new entry must use the conversion that fits its column.
        leEnumeracoes(i);
        // Step 14.
        i.Lote = std::make_unique<TLote>(c.Texto("FILLOT") + c.Texto("SEQLOT"));
        // The lot object is created for a full row even if FILLOT and SEQLOT are blank. To learn
        // whether the item has a lot, look at these parts and not at the pointer; the same holds
        // for the other linked objects built below without a test.
        i.Lote->SetFilial(c.Texto("FILLOT"));
        i.Lote->SetSequen(c.Texto("SEQLOT"));
        i.FabricacaoTinta =
            std::make_unique<TFabricacaoTinta>(c.Texto("FILBSC") + c.Texto("ID_BSC") + c.Texto("ITECSC"));
        i.FabricacaoTinta->Filial = c.Texto("FILBSC");
        // ID and item number are kept as integers here, while the object's key above uses the text
        // of the same columns, so the key cannot be rebuilt from these two fields when the text is
        // padded.
        i.FabricacaoTinta->ID = c.Inteiro("ID_BSC");
        i.FabricacaoTinta->NumeroItem = c.Inteiro("ITECSC");
        i.Estoque = std::make_unique<TEstoque>(c.Texto("CODMUL"));
        i.Estoque->Codigo = c.Inteiro("CODMUL");
        // The description comes from the inner join with TD_MUL, so a row that gets here has one
        // to read. An item whose CODMUL is missing from that table does not appear in the result
        // at all.
        i.Estoque->Descricao = c.Texto("DESMUL");
        i.UsuarioID = std::make_unique<TUsuarioID>(c.Texto("CODUID"));
        i.UsuarioID->Codigo = c.Inteiro("CODUID");
        i.Promocao = std::make_unique<TPromocao>(c.Texto("PROMOC"));
        // The origin document gets its key and nothing more; it is not loaded here. Its number
        // within the origin, OrigemItem, is set on the item by leVinculos from ITEORI.
        i.Origem = std::make_unique<TDocEmitido>(Variant(c.Texto("FILORI") + c.Texto("NUMORI")));
        i.Vendedor = std::make_unique<TUsuario>(c.Texto("FILVDD") + c.Texto("CODVDD"));
        // A plain object holding the key is enough for the purchase reference. The item number
        // within that purchase goes to OrigemItemCompra through leVinculos.
        i.OrigemCompra = std::make_unique<TKorvelObject>(c.Texto("FILICOORI") + c.Texto("SEQICOORI"));
        // The sale unit is that of the packaging cell when the EMBORI join finds one, otherwise
        // the product's own, which is also the taxable unit. For a product kept in UN and sold in
        // a packaging measured in CX, Unidade is CX and UnidadeTributada is UN; without a
        // packaging cell both are UN.
        i.Unidade = std::make_unique<TMedida>(c.Texto("EMB_MEDUNI"));
        i.UnidadeTributada = std::make_unique<TMedida>(c.Texto("MEDUNI"));
        // Fills the scalar side of the links whose objects were created above. CODENQ is padded
        // here with zeros on the left to three places, so "99" becomes "099", whereas the
        // product's CodEnqIPI keeps its column text as it is.
        leVinculos(i);
        // Step 15.
        if (!c.Nulo("FILOIP") && !c.Nulo("SEQOIP") && !c.Nulo("NUMADI") && !c.Nulo("SEQMER"))
            i.MercadoriaDI = DeclaracaoImportacaoDAO()->carregaMercadorias(c.Texto("FILOIP"), c.Texto("SEQOIP"),
                                                                           c.Inteiro("NUMADI"), c.Inteiro("SEQMER"));
        // The item enters the list once all its steps have succeeded, and ownership passes with
        // it. The reference i must not be used after this line.
        lista->Add(std::move(item));
    }
    return lista;
}
