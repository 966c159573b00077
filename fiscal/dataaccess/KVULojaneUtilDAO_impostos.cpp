/*
 * Loads the tax data a fiscal document needs, from branch, state, product, municipality, operation
 * nature and return reason, into records the caller owns. Most loaders follow one path: a query
 * selects the columns, and a table pairing column names with small setters copies the current row
 * into a new record through LeCamposLojane. State, federal and municipal product taxes run on
 * queries held in members, which the next call reuses, so a row is copied out before returning. A
 * missing row gives nullptr, except for DadosImpostosUF and DadosImpostosFederais, which return a
 * record left at its defaults. Loaders that take a product dereference it without a check.
 */
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "platform/rtl/Format.h"
#include "shared/domain/KVUDevolucaoDom.h"
#include "shared/domain/KVUEstoque.h"
#include "shared/domain/KVUNatureza.h"
#include "shared/domain/KVUProdutoServico.h"
#include "shared/taxrecords/KVUImpostosEstaduais.h"
#include "shared/taxrecords/KVUImpostosFederais.h"
#include "shared/taxrecords/KVUImpostosFilial.h"
#include "shared/taxrecords/KVUImpostosMunicipais.h"
#include "shared/taxrecords/KVUImpostosNaturezaProduto.h"
#include "shared/taxrecords/KVUImpostosUF.h"

#include <string>

namespace {

using F = const TDbField&;

// The names here must match the columns or aliases of the SELECT in DadosImpostosFilial; the order
// does not matter. To add a value, extend both places. The setters capture nothing, which lets
// them sit in a constexpr table. VENPIS and VENCOF are the rates on sales, while PERPIS and PERCOF
// are those for retention on services.
constexpr TCampoLojane<TImpostosFilial> kCamposFilial[] = {
    {"CGCFIL", [](TImpostosFilial& r, F f) { r.Documento = f.AsString(); }},
    {"UFLOJA", [](TImpostosFilial& r, F f) { r.UFLoja = f.AsString(); }},
    {"BASICM_MAJ", [](TImpostosFilial& r, F f) { r.BaseICMSMajorada = CampoT(f); }},
    {"RED_CF", [](TImpostosFilial& r, F f) { r.ReducaoBaseICMSConsumidorFinal = CampoT(f); }},
    {"SUBSTITUTA", [](TImpostosFilial& r, F f) { r.Substituta = CampoT(f); }},
    {"PEROPE", [](TImpostosFilial& r, F f) { r.PercDespOperacional = f.AsFloat(); }},
    {"PEROPEFIX", [](TImpostosFilial& r, F f) { r.PercDespOperacionalFixa = f.AsFloat(); }},
    {"REGTRILUC", [](TImpostosFilial& r, F f) { r.RegimeTributario = TEnum::RegimeTributarioFromStr(f.AsString()); }},
    {"REGESP", [](TImpostosFilial& r, F f) { r.Regime = TEnum::RegimeUFFromInt(f.AsInteger()); }},
    {"DESIPI", [](TImpostosFilial& r, F f) { r.DestacaIPI = CampoT(f); }},
    {"PERCRE", [](TImpostosFilial& r, F f) { r.PermiteCreditoSimples = CampoT(f); }},
    {"VENPIS", [](TImpostosFilial& r, F f) { r.AliqPisVenda = f.AsCurrency(); }},
    {"VENCOF", [](TImpostosFilial& r, F f) { r.AliqCofVenda = f.AsCurrency(); }},
    {"TIPCOM", [](TImpostosFilial& r, F f) { r.TipoComercio = TEnum::TipoComercioFromStr(f.AsString()); }},
    {"DESIPITRA", [](TImpostosFilial& r, F f) { r.DestacaIPITransf = CampoT(f); }},
    {"LIMCOF", [](TImpostosFilial& r, F f) { r.LimiteRetencao = f.AsCurrency(); }},
    {"RETSOC", [](TImpostosFilial& r, F f) { r.AliqCsllParaRetencaoEmServico = f.AsCurrency(); }},
    {"PERPIS", [](TImpostosFilial& r, F f) { r.AliqPisParaRetencaoEmServico = f.AsCurrency(); }},
    {"PERCOF", [](TImpostosFilial& r, F f) { r.AliqCofinsParaRetencaoEmServico = f.AsCurrency(); }},
    {"ALISIM_ICMS", [](TImpostosFilial& r, F f) { r.AliqSimples = f.AsCurrency(); }},
    {"TRISIM", [](TImpostosFilial& r, F f) { r.TipoTributacaoSimples = TEnum::TipoTribSimplesFromStr(f.AsString()); }},
};

// Flag columns are read by two different functions, CampoT and CampoLogico, chosen column by
// column (here BASMAR and NORINT), so keep a column's reader when moving it. The state code goes
// through SetSiglaUF instead of a plain assignment.
constexpr TCampoLojane<TImpostosUF> kCamposUF[] = {
    {"PERICM", [](TImpostosUF& r, F f) { r.AliqICMS = f.AsFloat(); }},
    {"ICMINT", [](TImpostosUF& r, F f) { r.AliqICMSInterno = f.AsFloat(); }},
    {"NORINT", [](TImpostosUF& r, F f) { r.NormalInterno = CampoLogico(f); }},
    {"ICMIMP", [](TImpostosUF& r, F f) { r.AliqICMSImportacao = f.AsFloat(); }},
    {"ESTADO", [](TImpostosUF& r, F f) { r.SetSiglaUF(f.AsString()); }},
    {"BASMAR", [](TImpostosUF& r, F f) { r.MajorarBaseICMSDestDifal = CampoT(f); }},
};

using E = TImpostosEstaduais;
// Pairs with the SELECT in DadosImpostosEstaduais, where part of these names come from joined rate
// tables and not from KV_IUF. RESICM, ICMSES, ICMSME, ICMSRE, ICMSR1 and ICMSR2 are therefore
// percentages by the time they arrive here, not table codes.
constexpr TCampoLojane<E> kCamposEstaduais[] = {
    {"REGESP", [](E& r, F f) { r.Regime = TEnum::RegimeUFFromInt(f.AsInteger()); }},
    {"RESICM", [](E& r, F f) { r.AliqICMS = f.AsFloat(); }},
    {"SUBTRI", [](E& r, F f) { r.SitTrib = TEnum::TipoTributacaoFromStr(f.AsString()); }},
    {"CALSUB", [](E& r, F f) { r.CalcSub = TEnum::CalcSubFromStr(f.AsString()); }},
    {"MVAVEN", [](E& r, F f) { r.MVAInterno = f.AsFloat(); }},
    {"ICMSES", [](E& r, F f) { r.AliqICMSEsp = f.AsFloat(); }},
    {"ICMSME", [](E& r, F f) { r.PercRetencaoME = f.AsFloat(); }},
    {"FLGRED", [](E& r, F f) { r.AplicacaoRedAliq = TEnum::AplicacaoRedAliqFromStr(f.AsString()); }},
    {"ICMSRE", [](E& r, F f) { r.PercRedAliqICMS = f.AsFloat(); }},
    {"ICMSR1", [](E& r, F f) { r.PercRedAliqICMS07 = f.AsFloat(); }},
    {"ICMSR2", [](E& r, F f) { r.PercRedAliqICMS12 = f.AsFloat(); }},
    {"REDICM", [](E& r, F f) { r.ReduzBaseICMSProprio = CampoLogico(f); }},
    {"REDINT", [](E& r, F f) { r.PercRedAliqICMSInterestadual = f.AsFloat(); }},
    {"PERSRV", [](E& r, F f) { r.PercServicoRegEsp8020 = f.AsFloat(); }},
    {"ICMISE", [](E& r, F f) { r.IsentaICMSFormacaoPreco = CampoLogico(f); }},
    {"REDSIM", [](E& r, F f) { r.PercRedAliqICMSSTSimples = f.AsFloat(); }},
    {"INSAGR", [](E& r, F f) { r.InsumoAgropecuarioDeduzido = CampoLogico(f); }},
    {"REGESPIMP", [](E& r, F f) { r.RegimeEspecialParaImportacao = CampoLogico(f); }},
    {"REDCON", [](E& r, F f) { r.PercRedAliqICMSConsumidorFinal = f.AsFloat(); }},
    {"APLCON",
     [](E& r, F f) {
         r.AplicacaoRedICMSConsumidorFinal = TEnum::AplicacaoRedICMSConsumidorFinalFromStr(f.AsString());
     }},
    {"CODBEN_00", [](E& r, F f) { r.CodigoBeneficioFiscal_00 = f.AsString(); }},
    {"CODBEN_10", [](E& r, F f) { r.CodigoBeneficioFiscal_10 = f.AsString(); }},
    {"CODBEN_20", [](E& r, F f) { r.CodigoBeneficioFiscal_20 = f.AsString(); }},
    {"CODBEN_30", [](E& r, F f) { r.CodigoBeneficioFiscal_30 = f.AsString(); }},
    {"CODBEN_40", [](E& r, F f) { r.CodigoBeneficioFiscal_40 = f.AsString(); }},
    {"CODBEN_41", [](E& r, F f) { r.CodigoBeneficioFiscal_41 = f.AsString(); }},
    {"CODBEN_50", [](E& r, F f) { r.CodigoBeneficioFiscal_50 = f.AsString(); }},
    {"CODBEN_51", [](E& r, F f) { r.CodigoBeneficioFiscal_51 = f.AsString(); }},
    {"CODBEN_60", [](E& r, F f) { r.CodigoBeneficioFiscal_60 = f.AsString(); }},
    {"CODBEN_70", [](E& r, F f) { r.CodigoBeneficioFiscal_70 = f.AsString(); }},
    {"CODBEN_90", [](E& r, F f) { r.CodigoBeneficioFiscal_90 = f.AsString(); }},
    {"PERDIF", [](E& r, F f) { r.PercICMSDiferimento = f.AsFloat(); }},
};

using FE = TImpostosFederais;
// RESIRR and PERSOC are worked out by the query from the branch's regime, so they may be 0
// although the tables hold a rate. SUBFED is the one column that feeds two fields, which thus
// agree after loading.
constexpr TCampoLojane<FE> kCamposFederais[] = {
    {"RESIPI", [](FE& r, F f) { r.AliqIPI = f.AsFloat(); }},
    {"RESIRR", [](FE& r, F f) { r.AliqIRRF = f.AsFloat(); }},
    {"ISEPIS", [](FE& r, F f) { r.IsentoPisCofins = CampoLogico(f); }},
    {"SUBFED", [](FE& r, F f) { r.Substituido = r.SubstitutoFederal = CampoLogico(f); }},
    {"RETCOF", [](FE& r, F f) { r.RetemPisCofCSSL = CampoLogico(f); }},
    {"COD_EX", [](FE& r, F f) { r.ExcecaoIPI = f.AsString(); }},
    {"SITIPI", [](FE& r, F f) { r.SitIPI = f.AsString(); }},
    {"SITPIS", [](FE& r, F f) { r.SitPisCof = f.AsString(); }},
    {"VLRPIS", [](FE& r, F f) { r.AliqPisValor = f.AsFloat(); }},
    {"VLRCOF", [](FE& r, F f) { r.AliqCofValor = f.AsFloat(); }},
    {"VENPIS", [](FE& r, F f) { r.AliqPisVenda = f.AsFloat(); }},
    {"VENCOF", [](FE& r, F f) { r.AliqCofVenda = f.AsFloat(); }},
    {"VENPISIMP", [](FE& r, F f) { r.AliqPisImp = f.AsFloat(); }},
    {"VENCOFIMP", [](FE& r, F f) { r.AliqCofImp = f.AsFloat(); }},
    {"TIPMPB", [](FE& r, F f) { r.TipoMPBem = TEnum::TipoMPBemFromStr(f.AsString()); }},
    {"PERSOC", [](FE& r, F f) { r.AliqSOC = f.AsFloat(); }},
    {"CODENQ", [](FE& r, F f) { r.CodEnquadramentoIPI = f.AsInteger(); }},
};

using M = TImpostosMunicipais;
// RESISS is the rate found in TD_ISS, not the code of the same name in KV_IMU; the query's DISS
// alias makes that choice.
constexpr TCampoLojane<M> kCamposMunicipais[] = {
    {"CODIBG", [](M& r, F f) { r.CodigoIBGE = f.AsInteger(); }},
    {"SITTRI", [](M& r, F f) { r.SitTributISSQN = TEnum::SitTributISSQNFromStr(f.AsString()); }},
    {"RESISS", [](M& r, F f) { r.AliqISSQN = f.AsFloat(); }},
    {"EXIISS", [](M& r, F f) { r.ExigibilidadeISS = TEnum::ExigibilidadeISSFromStr(f.AsString()); }},
    {"NATNFS", [](M& r, F f) { r.NaturezaOuOperacaoDaNFSe = TEnum::NaturezaOuOperacaoDaNFSeFromStr(f.AsString()); }},
    {"TRINFS", [](M& r, F f) { r.TipoDeTributacaoServico = TEnum::TipoDeTributacaoServicoFromStr(f.AsString()); }},
};

// The CFOP table: operation (first three letters), customer kind (next three), "_FOR" out of state.
using N = TImpostosNaturezaProduto;
// Pairs a column name with the two record members it fills, held as pointers to members, so a
// single table drives both the SELECT list and the copying.
struct TCfopProduto {
    const char* Coluna;
    std::string N::*Dentro;
    std::string N::*Fora;
};
// One line stands for two columns: "VENCON" fills CfopVendaCFDentro and "VENCON_FOR" fills
// CfopVendaCFFora. The 14 lines make 28 columns. A new line needs both columns in TD_CFP, or the
// statement built from this table fails.
constexpr TCfopProduto kCfops[] = {
    {"COMCON", &N::CfopCompraCFDentro, &N::CfopCompraCFFora},
    {"COMREV", &N::CfopCompraRevDentro, &N::CfopCompraRevFora},
    {"VENCON", &N::CfopVendaCFDentro, &N::CfopVendaCFFora},
    {"VENREV", &N::CfopVendaRevDentro, &N::CfopVendaRevFora},
    {"DEVCON", &N::CfopDevVendaCFDentro, &N::CfopDevVendaCFFora},
    {"DEVREV", &N::CfopDevVendaRevDentro, &N::CfopDevVendaRevFora},
    {"DVCCON", &N::CfopDevCompraCFDentro, &N::CfopDevCompraCFFora},
    {"DVCREV", &N::CfopDevCompraRevDentro, &N::CfopDevCompraRevFora},
    {"ENTCON", &N::CfopEntradaTransfCFDentro, &N::CfopEntrTransfCFFora},
    {"ENTREV", &N::CfopEntradaTransfRevDentro, &N::CfopEntrTransfRevFora},
    {"SAICON", &N::CfopSaidaTransfCFDentro, &N::CfopSaidaTranfCFFora},
    {"SAIREV", &N::CfopSaidaTransfRevDentro, &N::CfopSaidaTranfRevFora},
    {"INTCON", &N::CfopConsumoCFDentro, &N::CfopConsumoCFFora},
    {"INTREV", &N::CfopConsumoRevDentro, &N::CfopConsumoRevFora},
};

// CODTAB is selected with these columns but is missing here because it goes to the record's
// constructor as its key. Entry natures do not use this table; DadosNaturezaEntrada fills its
// record by hand.
constexpr TCampoLojane<TNatureza> kCamposNatureza[] = {
    {"TIPNAT", [](TNatureza& r, F f) { r.TipNat = TEnum::TipoNaturezaFromStr(f.AsString()); }},
    {"TRIBUT", [](TNatureza& r, F f) { r.Tribut = CampoT(f); }},
    {"LANVEN", [](TNatureza& r, F f) { r.LanVen = CampoT(f); }},
    {"FINANC", [](TNatureza& r, F f) { r.Financ = CampoT(f); }},
    {"MOVEST", [](TNatureza& r, F f) { r.MovEst = CampoT(f); }},
    {"CONLOC", [](TNatureza& r, F f) { r.ConLoc = CampoT(f); }},
    {"CONSFI", [](TNatureza& r, F f) { r.Consfi = CampoT(f); }},
    {"NATDEN", [](TNatureza& r, F f) { r.NatDen = f.AsString(); }},
    {"NATFOR", [](TNatureza& r, F f) { r.NatFor = f.AsString(); }},
    {"NATRED", [](TNatureza& r, F f) { r.NatRed = f.AsString(); }},
    {"NATREF", [](TNatureza& r, F f) { r.NatRef = f.AsString(); }},
    {"NATESD", [](TNatureza& r, F f) { r.NatEsd = f.AsString(); }},
    {"NATESF", [](TNatureza& r, F f) { r.NatEsf = f.AsString(); }},
    {"CSTNOR", [](TNatureza& r, F f) { r.CstNor = f.AsString(); }},
    {"CST_ST", [](TNatureza& r, F f) { r.Cst_St = f.AsString(); }},
    {"SERVIN", [](TNatureza& r, F f) { r.SerVin = f.AsString(); }},
    {"NATURE", [](TNatureza& r, F f) { r.Nature = f.AsString(); }},
    {"SITPIS", [](TNatureza& r, F f) { r.SitPIS = f.AsString(); }},
    {"SITCOF", [](TNatureza& r, F f) { r.SitCOF = f.AsString(); }},
};

// The product's row of KV_IUF for the state and regime, aliased IUF, with the four conditions bound.
void CondicoesIUF(TSqlAdd& sql, const TProdutoServico* pProduto, const std::string& pUF, int pRegEsp) {
    // This adds the WHERE clause, so call it after the joins, and append any further condition
    // with AND. The caller's statement must name KV_IUF as IUF.
    sql.Add(" WHERE IUF.FILMAT = :FILMAT AND IUF.CODMAT = :CODMAT AND IUF.ESTADO = :ESTADO AND IUF.REGESP = :REGESP");
    sql.SetParam("FILMAT", pProduto->Filmat);
    sql.SetParam("CODMAT", pProduto->Codmat);
    sql.SetParam("ESTADO", pUF);
    sql.SetParam("REGESP", pRegEsp);
}

} // namespace

// An unknown branch gives nullptr, which callers must test before reading rates.
std::unique_ptr<TImpostosFilial> TLojaneUtilDAO::DadosImpostosFilial(const std::string& pCodfil) {
    // Read for every document loaded: prepared once per session.
    auto q = AbreConsultaLojane(
        FDB,
        [&](TSqlAdd& sql) {
            sql.Add(
                "SELECT CGCFIL, UFLOJA, BASICM_MAJ, RED_CF, SUBSTITUTA, PEROPE, PEROPEFIX, REGESP, DESIPI, PERCRE,");
            sql.Add("       VENPIS, VENCOF, TIPCOM, DESIPITRA, LIMCOF, RETSOC, PERPIS, PERCOF, ALISIM_ICMS, TRISIM,");
            // Folds three columns into one regime letter. REGTRI 'S' gives 'E' when TRISIM is 'O'
            // and 'S' otherwise, a null TRISIM included. With another REGTRI, TIPLUC 'R' gives 'R'
            // and the rest 'P'. So REGTRI 'S' with TRISIM 'O' is read as 'E', whatever TIPLUC
            // says.
            sql.Add("       CASE WHEN REGTRI = 'S' THEN CASE WHEN NVL(TRISIM, 'X') = 'O' THEN 'E' ELSE 'S' END");
            sql.Add("            WHEN TIPLUC = 'R' THEN 'R' ELSE 'P' END AS REGTRILUC");
            sql.Add("  FROM TD_FIL WHERE CODFIL = :CODFIL");
            sql.SetParam("CODFIL", pCodfil);
        },
        true);
    if (q->IsEmpty())
        return nullptr;
    auto r = std::make_unique<TImpostosFilial>();
    LeCamposLojane(*r, *q, kCamposFilial);
    return r;
}

// The record is created before the query, so an unknown state yields default values and never
// nullptr. The state code is copied from the row, not from pUF, and so is not set in that case.
std::unique_ptr<TImpostosUF> TLojaneUtilDAO::DadosImpostosUF(const std::string& pUF) {
    auto r = std::make_unique<TImpostosUF>();
    // Read for every document loaded: prepared once per session.
    auto q = AbreConsultaLojane(
        FDB,
        [&](TSqlAdd& sql) {
            sql.Add("SELECT PERICM, ICMINT, NORINT, ICMIMP, ESTADO, BASMAR FROM TD_EST WHERE ESTADO = :ESTADO");
            sql.SetParam("ESTADO", pUF);
        },
        true);
    if (!q->IsEmpty())
        LeCamposLojane(*r, *q, kCamposUF);
    return r;
}

// Returns nullptr when the product has no KV_IUF row for this state and regime. The same happens
// when its ICMS code has no row in TD_ICM, because that join is an inner one.
std::unique_ptr<TImpostosEstaduais> TLojaneUtilDAO::DadosImpostosEstaduais(const TProdutoServico* pProduto,
                                                                           const std::string& pUF, int pRegEsp) {
    // The query stays in the member between items and only the bound values change. Since q refers
    // to that shared query, the row must be copied before this method is called again.
    TDbQuery& q = ReabreConsultaLojane(FConsultaEstaduais, FDB, [&](TSqlAdd& sql) {
        // The prefix matters for RESICM: IUF.RESICM is a code and ICM.RESICM the rate. If the
        // product holds code 3 and TD_ICM has 18 under that code, AliqICMS becomes 18.
        sql.Add("SELECT IUF.REGESP, ICM.RESICM, IUF.SUBTRI, IUF.CALSUB, IUF.MVAVEN, IES.ICMSES, IME.ICMSME,");
        sql.Add("       IUF.FLGRED, IRE.ICMSRE, IR1.ICMSR1, IR2.ICMSR2, IUF.REDICM, IUF.REDINT, IUF.PERSRV,");
        sql.Add("       IUF.ICMISE, IUF.REDSIM, IUF.INSAGR, IUF.REGESPIMP, IRE.REDCON, IRE.APLCON,");
        sql.Add("       IUF.CODBEN_00, IUF.CODBEN_10, IUF.CODBEN_20, IUF.CODBEN_30, IUF.CODBEN_40, IUF.CODBEN_41,");
        sql.Add("       IUF.CODBEN_50, IUF.CODBEN_51, IUF.CODBEN_60, IUF.CODBEN_70, IUF.CODBEN_90, IUF.PERDIF");
        sql.Add("  FROM KV_IUF IUF");
        sql.Add("  JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM");
        // The special rate and the reductions are optional, hence the outer joins: a product
        // without one of these codes keeps its row and gets null in that column. An inner join
        // would drop the product's state taxes altogether.
        sql.Add("  LEFT JOIN TD_IES IES ON IES.CODTAB = IUF.REDESP");
        sql.Add("  LEFT JOIN TD_IRE IRE ON IRE.CODTAB = IUF.REDALI");
        sql.Add("  LEFT JOIN TD_IR1 IR1 ON IR1.CODTAB = IUF.REDUC1");
        sql.Add("  LEFT JOIN TD_IR2 IR2 ON IR2.CODTAB = IUF.REDUC2");
        sql.Add("  LEFT JOIN TD_IME IME ON IME.CODTAB = IUF.REDUME");
        CondicoesIUF(sql, pProduto, pUF, pRegEsp);
    });
    if (q.IsEmpty())
        return nullptr;
    auto r = std::make_unique<TImpostosEstaduais>();
    LeCamposLojane(*r, q, kCamposEstaduais);
    return r;
}

// The result is never nullptr. If the product or the branch is not found, the record keeps its
// defaults, so a caller cannot tell this from a product without taxes by the pointer alone.
std::unique_ptr<TImpostosFederais> TLojaneUtilDAO::DadosImpostosFederais(const TProdutoServico* pProduto,
                                                                         const std::string& pCodfil) {
    auto r = std::make_unique<TImpostosFederais>();
    TDbQuery& q = ReabreConsultaLojane(FConsultaFederais, FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT IPI.RESIPI,");
        // Income tax is filled only for a branch whose REGTRI is 'N'. There the product's own rate
        // comes first, then the configuration's PERIR through NVLZ, then 0 when PERIR is null.
        // With no TD_IRR row and PERIR at 1.5 the result is 1.5; for a branch with another REGTRI
        // it is 0.
        sql.Add("       CASE WHEN FIL.REGTRI = 'N' THEN NVLZ(IRR.RESIRR, NVL(CFG.PERIR, 0)) ELSE 0 END AS RESIRR,");
        sql.Add("       PRO.ISEPIS, PRO.SUBFED, PRO.RETCOF, PRO.COD_EX, PRO.SITIPI, PRO.SITPIS, PRO.VLRPIS,");
        sql.Add("       PRO.VLRCOF, PRO.VENPIS, PRO.VENCOF, PRO.VENPISIMP, PRO.VENCOFIMP, PRO.TIPMPB,");
        // The same rule as for income tax: outside REGTRI 'N' the rate is 0, even if the branch
        // has one stored.
        sql.Add("       CASE WHEN FIL.REGTRI = 'N' THEN NVL(FIL.PERSOC, 0) ELSE 0 END AS PERSOC, PRO.CODENQ");
        sql.Add("  FROM KV_PRO PRO");
        // The branch is tied to the bound code and not to the product, so it adds its columns to
        // the product's row. An unknown branch removes that row, and the whole record then stays
        // at its defaults.
        sql.Add("  JOIN TD_FIL FIL ON FIL.CODFIL = :CODFIL");
        // The product's IRRF and IPI lists are CODIRR and CODIPI of KV_PRO.
        sql.Add("  LEFT JOIN TD_IRR IRR ON IRR.CODTAB = PRO.CODIRR");
        sql.Add("  LEFT JOIN TD_IPI IPI ON IPI.CODTAB = PRO.CODIPI");
        // Brings PERIR into the row without a join condition. This relies on KV_CFG holding
        // exactly one row: an empty table would leave no result at all.
        sql.Add(" CROSS JOIN KV_CFG CFG");
        sql.Add(" WHERE PRO.FILMAT = :FILMAT AND PRO.CODMAT = :CODMAT");
        sql.SetParam("CODFIL", pCodfil);
        sql.SetParam("FILMAT", pProduto->Filmat);
        sql.SetParam("CODMAT", pProduto->Codmat);
    });
    if (!q.IsEmpty())
        LeCamposLojane(*r, q, kCamposFederais);
    return r;
}

// Gives nullptr when the municipality is unknown or the product has no KV_IMU row for it.
std::unique_ptr<TImpostosMunicipais> TLojaneUtilDAO::DadosImpostosMunicipais(const TProdutoServico* pProduto,
                                                                             int pCodigoMunicipioIbge) {
    TDbQuery& q = ReabreConsultaLojane(FConsultaMunicipais, FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT MUN.CODIBG, IMU.SITTRI, DISS.RESISS, IMU.EXIISS, IMU.NATNFS, IMU.TRINFS");
        sql.Add("  FROM KV_MUN MUN");
        // KV_IMU refers to a municipality by the internal CODIGO, while the caller passes the IBGE
        // code. KV_MUN translates: the row is found by CODIBG and its CODIGO is matched with
        // CODCID.
        sql.Add("  JOIN KV_IMU IMU ON IMU.FILMAT = :FILMAT AND IMU.CODMAT = :CODMAT AND IMU.CODCID = MUN.CODIGO");
        // A missing rate does not hide the other municipal data, such as the tax situation and
        // enforceability, because this join is an outer one.
        sql.Add("  LEFT JOIN TD_ISS DISS ON DISS.CODTAB = IMU.RESISS");
        sql.Add(" WHERE MUN.CODIBG = :CODIBG");
        sql.SetParam("FILMAT", pProduto->Filmat);
        sql.SetParam("CODMAT", pProduto->Codmat);
        sql.SetParam("CODIBG", pCodigoMunicipioIbge);
    });
    if (q.IsEmpty())
        return nullptr;
    auto r = std::make_unique<TImpostosMunicipais>();
    LeCamposLojane(*r, q, kCamposMunicipais);
    return r;
}

// Loads the CFOP codes the product uses in one state and regime. The codes belong to a shared
// TD_CFP row that KV_IUF points to, so without that row the result is nullptr even if the product
// has state taxes.
std::unique_ptr<TImpostosNaturezaProduto>
TLojaneUtilDAO::DadosImpostosNaturezaProduto(const TProdutoServico* pProduto, const std::string& pUF, int pRegEsp) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // The list starts "CFP.COMCON, CFP.COMCON_FOR, CFP.COMREV" and goes on in the order of
        // kCfops; the test for an empty string keeps a comma from coming first. Names come only
        // from the constant table, so nothing supplied by a caller enters the text.
        std::string colunas;
        for (const auto& c : kCfops)
            colunas += std::string(colunas.empty() ? "" : ", ") + "CFP." + c.Coluna + ", CFP." + c.Coluna + "_FOR";
        sql.Add("SELECT " + colunas);
        sql.Add("  FROM KV_IUF IUF");
        sql.Add("  JOIN TD_CFP CFP ON CFP.CODTAB = IUF.CODCFP");
        CondicoesIUF(sql, pProduto, pUF, pRegEsp);
    });
    if (q->IsEmpty())
        return nullptr;
    auto r = std::make_unique<TImpostosNaturezaProduto>();
    // Walks the same table that built the SELECT, so the names read here are exactly those
    // selected. The pointers to members choose the field to fill.
    for (const auto& c : kCfops) {
        (*r).*c.Dentro = q->FieldByName(c.Coluna).AsString();
        (*r).*c.Fora = q->FieldByName(std::string(c.Coluna) + "_FOR").AsString();
    }
    return r;
}

// Loads an outgoing nature by its code; the overload taking a CFOP ends up here too. An unknown
// code gives nullptr.
std::unique_ptr<TNatureza> TLojaneUtilDAO::DadosNatureza(int pCodNat) {
    // Read for every document loaded: prepared once per session.
    auto q = AbreConsultaLojane(
        FDB,
        [&](TSqlAdd& sql) {
            sql.Add("SELECT CODTAB, TIPNAT, TRIBUT, LANVEN, FINANC, MOVEST, CONLOC, CONSFI, NATDEN, NATFOR, NATRED,");
            sql.Add("       NATREF, NATESD, NATESF, CSTNOR, CST_ST, SERVIN, NATURE, SITPIS, SITCOF");
            sql.Add("  FROM TD_NAT WHERE CODTAB = :CODTAB");
            sql.SetParam("CODTAB", pCodNat);
        },
        true);
    if (q->IsEmpty())
        return nullptr;
    // The key is the code as the database returns it in text form, not a conversion of pCodNat.
    auto r = std::make_unique<TNatureza>(q->FieldByName("CODTAB").AsString());
    LeCamposLojane(*r, *q, kCamposNatureza);
    return r;
}

// Matches the CFOP against both the in-state and the out-of-state column, so "5102" and "6102" can
// lead to the same nature.
std::unique_ptr<TNatureza> TLojaneUtilDAO::DadosNatureza(const std::string& pCFOP) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // The CFOP columns may be numbers: compared as text, the argument is bound as given.
        sql.Add("SELECT CODTAB FROM TD_NAT WHERE TO_CHAR(NATDEN) = :CFOP OR TO_CHAR(NATFOR) = :CFOP");
        sql.SetParam("CFOP", pCFOP);
    });
    if (q->IsEmpty())
        return nullptr;
    // The code is copied out first because the reset destroys the query it is read from. Releasing
    // that query before the second look-up leaves just one open, and delegating keeps both
    // overloads filling the record in the same way.
    const int codigo = q->FieldByName("CODTAB").AsInteger();
    q.reset();
    return DadosNatureza(codigo);
}

// Builds a nature for incoming operations from TD_CFO, which is a different table from the one
// DadosNatureza reads, so the same number means different natures in the two methods. Fields not
// assigned below, such as the CST ones, keep the defaults of TNatureza.
std::unique_ptr<TNatureza> TLojaneUtilDAO::DadosNaturezaEntrada(int pCodTab) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT CODTAB, DESCFO, CODCFO, EXTCFO, CFOMOD, MOVEST_DCFO FROM TD_CFO WHERE CODTAB = :CODTAB");
        sql.SetParam("CODTAB", pCodTab);
    });
    if (q->IsEmpty())
        return nullptr;
    auto r = std::make_unique<TNatureza>(q->FieldByName("CODTAB").AsString());
    // These values are fixed, not read from the row: an entry nature is a purchase that is taxed,
    // posted and financial. Only the stock movement flag depends on the table.
    r->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_Compra;
    r->Tribut = r->LanVen = r->Financ = true;
    r->MovEst = q->FieldByName("MOVEST_DCFO").AsString() == "T";
    // The query reads a single CFOP column, so the in-state and the out-of-state fields receive
    // the same code.
    r->NatDen = r->NatFor = q->FieldByName("CODCFO").AsString();
    r->Nature = q->FieldByName("DESCFO").AsString();
    return r;
}

// Returns nullptr for an unknown reason, and also when the reason's MULDEV has no row in TD_MUL,
// since the join is an inner one.
std::unique_ptr<TDevolucaoDom> TLojaneUtilDAO::DadosMotivoDevolucao(int pCodTab) {
    // Read for every document loaded: prepared once per session.
    auto q = AbreConsultaLojane(
        FDB,
        [&](TSqlAdd& sql) {
            sql.Add("SELECT DDEV.CODTAB, DDEV.DESDEV, DDEV.DEVICM, DDEV.MULDEV, DMUL.DESMUL");
            sql.Add("  FROM TD_DEV DDEV");
            sql.Add("  JOIN TD_MUL DMUL ON DMUL.CODTAB = DDEV.MULDEV");
            sql.Add(" WHERE DDEV.CODTAB = :CODTAB");
            sql.SetParam("CODTAB", pCodTab);
        },
        true);
    if (q->IsEmpty())
        return nullptr;
    auto r = std::make_unique<TDevolucaoDom>(q->FieldByName("CODTAB").AsString());
    r->Codigo = q->FieldByName("CODTAB").AsInteger();
    r->Descricao = q->FieldByName("DESDEV").AsString();
    r->CreditaICMS = q->FieldByName("DEVICM").AsInteger();
    // The stock object must exist before the two assignments below go through it. It belongs to
    // the returned record and is freed with it. MULDEV serves as text for its key and as a number
    // for Codigo.
    r->DevolucaoEstoque = std::make_unique<TEstoque>(q->FieldByName("MULDEV").AsString());
    r->DevolucaoEstoque->Codigo = q->FieldByName("MULDEV").AsInteger();
    r->DevolucaoEstoque->Descricao = q->FieldByName("DESMUL").AsString();
    return r;
}
