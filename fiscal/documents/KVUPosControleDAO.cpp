#include "fiscal/documents/KVUPosControleDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/db/TDbField.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUProduct.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace {

const char* const MarcaCadastro = "EXP_CAD_POSCONTROLE";
const char* const MarcaMovimentacao = "IMP_MOV_POSCONTROLE";

// The CFOP of a taxed sale: own production or goods bought for resale.
enum class TCfopRegra { Venda, Coluna, Substituicao };

// The ICMS rule of a cell by SUBTRI, in the order the first matching line applies; a null SUBTRI is any other.
struct TRegraICMS {
    const char* Subtri;
    bool SoComBaseReduzida;
    TCfopRegra Cfop;
    const char* CodBen;
    const char* Cst;
    bool ComAliquota;
};

constexpr std::array<TRegraICMS, 7> RegrasICMS{{
    {"0", true, TCfopRegra::Venda, "CODBEN_20", "20", true},
    {"0", false, TCfopRegra::Venda, "CODBEN_00", "00", true},
    {"1", false, TCfopRegra::Coluna, "CODBEN_41", "41", false},
    {"2", false, TCfopRegra::Coluna, "CODBEN_40", "40", false},
    {"4", false, TCfopRegra::Coluna, "CODBEN_40", "40", false},
    {"3", false, TCfopRegra::Substituicao, "CODBEN_60", "60", false},
    {nullptr, false, TCfopRegra::Coluna, "CODBEN_90", "90", false},
}};

// A bar code is accepted as an EAN-13 or as any GTIN.
bool CodigoAceito(const std::string& pCodigo) {
    return ValidaEAN13(pCodigo) || ValidaGTIN(pCodigo).empty();
}

std::string PrimeiroEAN(int pTipoBanco) {
    switch (pTipoBanco) {
    case 0:
        return " AND ROWNUM = 1";
    case 1:
        return " LIMIT 1";
    default:
        throw TKorvelException("Tipo de banco de dados " + std::to_string(pTipoBanco) +
                               " sem consulta de produtos: configure Oracle (0) ou PostgreSQL (1).");
    }
}

// The fields of the open product query, each found by name once: a row is read through some forty of them, in the
// same order from one row to the next, so the field after the one read last is tried first.
class TCamposConsulta {
public:
    explicit TCamposConsulta(TDbQuery& pQuery) : FQuery(pQuery) {}
    // A new row reads the fields from the first again.
    void NovaLinha() noexcept { FProximo = 0; }
    // pColuna is one of the literals below, so that its address names it.
    TDbField& FieldByName(const char* pColuna) {
        if (FProximo < FOrdem.size() && FOrdem[FProximo].Coluna == pColuna)
            return *FOrdem[FProximo++].Campo;
        return Procura(pColuna);
    }

private:
    struct TCampoLido {
        const char* Coluna;
        TDbField* Campo;
    };

    TDbField& Procura(const char* pColuna) {
        if (const auto it = FPosicao.find(pColuna); it != FPosicao.end()) {
            FProximo = it->second + 1;
            return *FOrdem[it->second].Campo;
        }
        TDbField& f = FQuery.FieldByName(pColuna);
        FPosicao.emplace(pColuna, FOrdem.size());
        FOrdem.push_back({pColuna, &f});
        FProximo = FOrdem.size();
        return f;
    }

    TDbQuery& FQuery;
    // The fields in the order the rows read them, and each one's place in it.
    std::vector<TCampoLido> FOrdem;
    std::unordered_map<const char*, size_t> FPosicao;
    size_t FProximo = 0;
};

// One row as a product.
std::unique_ptr<TProduct> NovoProduto(TCamposConsulta& pQuery) {
    const auto texto = [&](const char* coluna) { return pQuery.FieldByName(coluna).AsString(); };
    auto p = std::make_unique<TProduct>(texto("Chave"));
    p->FilMat = texto("FILMAT");
    p->CodMat = texto("CODMAT");
    p->CodCor = pQuery.FieldByName("CODCOR").AsInteger();
    p->CodTam = pQuery.FieldByName("CODTAM").AsInteger();
    p->FatCon = pQuery.FieldByName("FATCON").AsCurrency();
    p->Kit = texto("GRAKIT") == "T";
    p->ProductID = texto("ProductID");
    p->Ativo = pQuery.FieldByName("SIGNAT").AsInteger() > 0;
    p->StatusID = texto("StatusID");
    p->ProductTypeID = texto("ProductTypeID");
    p->ProducaoPropria = texto("IIPTPR") == "P";
    p->ProductGroupID = texto("ProductGroupID");
    p->Depart = StrToIntDef(Trim(texto("DEPART")), 0);
    p->DesDep = texto("DESDEP");
    p->UnitTypeID = texto("UnitTypeID");
    p->UniMed = texto("UNIMED");
    p->DesMed = texto("DESMED");
    const std::string nome = texto("NomeProduto");
    p->name = Copy(nome, 1, 50);
    p->NameEng = Copy(nome, 51, 50);
    p->InternalCode = texto("InternalCode");
    p->SalePrice = texto("SalePrice");
    p->NFCeNCM = texto("NFCeNCM");
    p->NFCeCEST = texto("NFCeCEST");
    p->NFCeCSTPIS = texto("NFCeCSTPIS");
    p->NFCeAliqPIS = texto("NFCeAliqPIS");
    p->NFCeCSTCOFINS = texto("NFCeCSTCOFINS");
    p->NFCeAliqCOFINS = texto("NFCeAliqCOFINS");
    p->NFCeMotBenef = texto("NFCeMotBenef");

    // The picture, when it is one the controller shows.
    const std::string imagem = Trim(texto("NOMIMG"));
    const std::string extensao = UpperCase(ExtractFileExt(imagem));
    if (!imagem.empty() && (Pos("PNG", extensao) > 0 || Pos("JPG", extensao) > 0) && FileExists(imagem))
        p->ImageBase64 = CodificaArquivoBase64(imagem, false);

    // The bar code by the configured rule.
    const TEnumRegraCodigoFiscal regra =
        TEnum::RegraCodigoFiscalFromInt(pQuery.FieldByName("REGRA_CODFIS").AsInteger());
    const std::string ean = texto("CODEAN");
    const std::string refpro = texto("REFPRO");
    if (Trim(ean).empty())
        p->BarCode = refpro;
    else if (regra == TEnumRegraCodigoFiscal::TEnumRegraCodigoFiscal_ReferenciaGrade)
        p->BarCode = CodigoAceito(refpro) ? refpro : std::string();
    else
        p->BarCode = CodigoAceito(ean) ? ean : refpro;

    // The ICMS rule: the first line that applies.
    const std::string subtri = texto("SUBTRI");
    const bool baseReduzida = texto("RED_CF") == "T" && pQuery.FieldByName("ICMSRE").AsCurrency() != Currency() &&
                              texto("APLCON") != "F" && texto("APLCON") != "O";
    for (const TRegraICMS& r : RegrasICMS) {
        if (r.Subtri && (subtri != r.Subtri || (r.SoComBaseReduzida && !baseReduzida)))
            continue;
        switch (r.Cfop) {
        case TCfopRegra::Venda:
            p->NFCeCFOP = p->ProducaoPropria ? "5101" : "5102";
            break;
        case TCfopRegra::Substituicao:
            p->NFCeCFOP = "5405";
            break;
        case TCfopRegra::Coluna:
            p->NFCeCFOP = texto("NFCeCFOP");
            break;
        }
        p->NFCeCodBenef = texto(r.CodBen);
        p->NFCeCST = texto("ORIPRO") + r.Cst;
        p->NFCeAliqICMS = r.ComAliquota ? texto("NFCeAliqICMS") : "0.00";
        break;
    }
    return p;
}

} // namespace

TLojaneUtilDAO* TPosControleDAO::Util() const {
    return GetLojaneUtilDAO(Controlador);
}

TDateTime TPosControleDAO::GetDataUltimaSincronizacaoCadastro() {
    return GetDataUltimaSincronizacao(MarcaCadastro);
}

TDateTime TPosControleDAO::GetDataUltimaSincronizacaoMovimentacao() {
    return GetDataUltimaSincronizacao(MarcaMovimentacao);
}

void TPosControleDAO::SetDataUltimaSincronizacaoCadastro(TDateTime pDataFinalSincronizacao) {
    SetDataUltimaSincronizacao(MarcaCadastro, pDataFinalSincronizacao);
}

void TPosControleDAO::SetDataUltimaSincronizacaoMovimentacao(TDateTime pDataFinalSincronizacao) {
    SetDataUltimaSincronizacao(MarcaMovimentacao, pDataFinalSincronizacao);
}

TDateTime TPosControleDAO::GetDataUltimaSincronizacao(const std::string& pMarca) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT COALESCE(ATU.DATFIM, Agora()) AS DatUltSinc FROM KV_ATU ATU WHERE ATU.DESATU = :DESATU");
        sql.SetParam("DESATU", UpperCase(pMarca));
    });
    if (q->IsEmpty())
        return Util()->GetAgora();
    return q->FieldByName("DatUltSinc").AsDateTime();
}

void TPosControleDAO::SetDataUltimaSincronizacao(const std::string& pMarca, TDateTime pData) {
    auto q = FDB->NewQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE KV_ATU ATU SET ATU_EM = Agora(), DATINI = DATFIM, DATFIM = :DATFIM");
        sql.Add(" WHERE ATU.DESATU = :DESATU");
        sql.SetParam("DATFIM", pData, true);
        sql.SetParam("DESATU", UpperCase(pMarca));
    }
    q->ExecSQL();
}

std::string TPosControleDAO::SqlConsultaProdutoServico(int pTipoBanco) {
    const std::string primeiroEAN = PrimeiroEAN(pTipoBanco);
    return "SELECT TAB.*,"
           "       TO_CHAR(TAB.PRECOV, 'fm99999990D0000') AS SalePrice,"
           "       TO_CHAR(TAB.VENPIS, 'fm990D00') AS NFCeAliqPIS,"
           "       TO_CHAR(TAB.VENCOF, 'fm990D00') AS NFCeAliqCOFINS,"
           "       TO_CHAR(TAB.RESICM, 'fm990D00') AS NFCeAliqICMS,"
           "       TO_CHAR(TAB.ICMSRE, 'fm990D00') AS NFCeBaseRedICMS,"
           "       TAB.MOTDES AS NFCeMotBenef"
           "  FROM (SELECT CAST(GRA.FILMAT || GRA.SEQUEN AS VARCHAR(13)) AS Chave,"
           "               GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, SUB.FATCON,"
           "               GRA.CODPOS_GRA AS ProductID, GRA.CODFIS AS InternalCode,"
           "               COALESCE(CFG.REGRA_CODFIS, 1) AS REGRA_CODFIS, GRA.REFPRO,"
           "               (SELECT EAN.CODEAN FROM KV_EAN EAN"
           "                  JOIN TD_EAN DEAN ON DEAN.CODTAB = EAN.USOEAN"
           "                 WHERE EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT"
           "                   AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM"
           "                   AND DEAN.USAVEN = 'T' AND DEAN.EANATI = 'T'" +
           primeiroEAN +
           ") AS CODEAN,"
           "               CASE WHEN PRO.SIGNAT < 0 THEN PRO.SIGNAT"
           "                    WHEN GRA.GRAATI = 'T' THEN PRO.SIGNAT"
           "                    ELSE PRO.SIGNAT * -1 END AS SIGNAT,"
           "               CAST(NULL AS VARCHAR(10)) AS StatusID, CAST(NULL AS VARCHAR(10)) AS ProductTypeID,"
           "               PRO.DEPART, DDEP.DESDEP, DDEP.CODPOS_DDEP AS ProductGroupID,"
           "               DMED_VEN.UNIMED, DMED_VEN.DESMED, DMED_VEN.CODPOS_DMED AS UnitTypeID,"
           "               CAST(NomeProduto(PRO.DESECF, PRO.DESMAT, GRA.CODCOR, DIV.NOMITE, GRA.CODTAM, SUB.NOMITE,"
           "                                PRO.ESPMAT, GRA.DESGRA, DIV.NOMEXT, SUB.NOMEXT) AS VARCHAR(254)) AS "
           "NomeProduto,"
           "               PRE.PRECOV, PRO.CODNCM AS NFCeNCM, PRO.CODCES AS NFCeCEST, PRO.ORIPRO,"
           "               PRO.SITPIS AS NFCeCSTPIS, COALESCE(NVLZ(PRO.VENPIS, DFIL.VENPIS), 0) AS VENPIS,"
           "               PRO.SITCOF AS NFCeCSTCOFINS, COALESCE(NVLZ(PRO.VENCOF, DFIL.VENCOF), 0) AS VENCOF,"
           "               CAST(SUBSTR(TO_CHAR(DNAT.NATDEN), 1, 4) AS VARCHAR(4)) AS NFCeCFOP,"
           "               COALESCE(ICM.RESICM, 0) AS RESICM, COALESCE(IRE.ICMSRE, 0) AS ICMSRE, IRE.APLCON,"
           "               IUF.SUBTRI, DFIL.RED_CF, IUF.CODBEN_00, IUF.CODBEN_10, IUF.CODBEN_20, IUF.CODBEN_30,"
           "               IUF.CODBEN_40, IUF.CODBEN_41, IUF.CODBEN_50, IUF.CODBEN_51, IUF.CODBEN_60, IUF.CODBEN_70,"
           "               IUF.CODBEN_90, CAST('9' AS VARCHAR(3)) AS MOTDES,"
           "               CASE WHEN EXISTS (SELECT 1 FROM KV_KIT KIT"
           "                                  WHERE KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT"
           "                                    AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM)"
           "                    THEN 'T' ELSE 'F' END AS GRAKIT,"
           "               PRO.IIPTPR, PRO.NOMIMG"
           "          FROM KV_GRA GRA"
           "          JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"
           "          JOIN KV_DIV DIV ON GRA.CODCOR = DIV.CODITE"
           "          JOIN TD_DIV DDIV ON DIV.CODDIV = DDIV.CODTAB"
           "          JOIN KV_SUB SUB ON GRA.CODTAM = SUB.CODITE"
           "          JOIN TD_SUB DSUB ON SUB.CODSUB = DSUB.CODTAB"
           "          JOIN TD_DEP DDEP ON TO_CHAR(DDEP.CODTAB) = PRO.DEPART"
           "          JOIN TD_MED DMED_VEN ON DMED_VEN.CODTAB = GRA.UNIDAD"
           "          JOIN TD_FIL DFIL ON DFIL.CODFIL = :CODFIL"
           "          JOIN KV_IUF IUF ON IUF.FILMAT = PRO.FILMAT AND IUF.CODMAT = PRO.CODMAT"
           "                         AND IUF.ESTADO = DFIL.UFLOJA AND IUF.REGESP = DFIL.REGESP"
           "          LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM"
           "          LEFT JOIN TD_IES IES ON IES.CODTAB = IUF.REDESP"
           "          LEFT JOIN TD_IRE IRE ON IRE.CODTAB = IUF.REDALI"
           "          LEFT JOIN TD_IR1 IR1 ON IR1.CODTAB = IUF.REDUC1"
           "          LEFT JOIN TD_IR2 IR2 ON IR2.CODTAB = IUF.REDUC2"
           "          LEFT JOIN TD_IME IME ON IME.CODTAB = IUF.REDUME"
           "          CROSS JOIN KV_CFG CFG"
           "          JOIN TD_NAT DNAT ON DNAT.CODTAB = CFG.NATVEN"
           "          JOIN KV_ATU ATU ON ATU.DESATU = 'CONFIGURACAO'"
           "          LEFT JOIN KV_PRE PRE ON PRE.FILPRE = CFG.FILPRE AND PRE.CODPRE = CFG.CODPRE"
           "                              AND PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT"
           "                              AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM"
           "         WHERE GREATEST(PRO.ATU_EM, CFG.ATU_EM, ATU.ATU_EM) BETWEEN :DATULTATU AND :DATFIM) TAB"
           " WHERE TAB.PRECOV > 0"
           " ORDER BY TAB.FILMAT, TAB.CODMAT, TAB.CODCOR, TAB.CODTAM";
}

std::unique_ptr<TKorvelList<TProduct>> TPosControleDAO::ConsultaProdutoServico(const std::string& pCNPJFilial,
                                                                               TDateTime pDataInicialSincronizacao,
                                                                               TDateTime pDataFinalSincronizacao) {
    // Step 1.
    const std::string filial = Util()->GetCodFil(pCNPJFilial);
    // Step 2.
    const std::string sql = SqlConsultaProdutoServico(GetMiddleware().Config()->BancodeDados->FTipo);
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& s) {
        s.Add(sql);
        s.SetParam("CODFIL", filial);
        s.SetParam("DATULTATU", pDataInicialSincronizacao, true);
        s.SetParam("DATFIM", pDataFinalSincronizacao, true);
    });
    // Step 3.
    auto lista = std::make_unique<TKorvelList<TProduct>>();
    TCamposConsulta campos(*q);
    for (; !q->Eof(); q->Next()) {
        campos.NovaLinha();
        lista->Add(NovoProduto(campos));
    }
    return lista;
}

void TPosControleDAO::SetProductID_KV_GRA(const TProduct& pProduct) {
    auto q = FDB->NewQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE KV_GRA GRA SET CODPOS_GRA = :CODPOS_GRA, DUMMY = Constante('MANTEM_ATU_EM')");
        sql.Add(
            " WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT AND GRA.CODCOR = :CODCOR AND GRA.CODTAM = :CODTAM");
        sql.SetParam("CODPOS_GRA", pProduct.ProductID);
        sql.SetParam("FILMAT", PreencheEsquerda(pProduct.FilMat, U'0', 3));
        sql.SetParam("CODMAT", PreencheEsquerda(pProduct.CodMat, U' ', 5));
        sql.SetParam("CODCOR", std::to_string(pProduct.CodCor));
        sql.SetParam("CODTAM", std::to_string(pProduct.CodTam));
    }
    q->ExecSQL();
}
