/*
 * Lists the grade cells changed inside a time window as TProduct records for an outside
 * controller, and writes back the identifiers and the synchronisation marks. A listing finds the
 * branch code by CNPJ, takes the statement for the database kind, binds the result columns once
 * and turns row after row into a product. The statement delivers raw fiscal columns; bar code,
 * CFOP, CST, benefit code and ICMS rate are decided per row in C++, the ICMS part through a rule
 * table. Listing neither reads nor moves the marks: the caller passes the window and sets the new
 * end itself.
 */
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
#include <string_view>

namespace {

// DESATU keys of the two mark rows. The product statement also reads a third KV_ATU row,
// 'CONFIGURACAO', which these methods never write.
const char* const MarcaCadastro = "EXP_CAD_POSCONTROLE";
const char* const MarcaMovimentacao = "IMP_MOV_POSCONTROLE";

// The CFOP of a taxed sale: own production or goods bought for resale.
enum class TCfopRegra { Venda, Coluna, Substituicao };

// The ICMS rule of a cell by SUBTRI, in the order the first matching line applies; a null SUBTRI is any other.
struct TRegraICMS {
    // Compared as exact text with the SUBTRI column; null matches whatever is left and so belongs
    // on the last line only.
    const char* Subtri;
    // Looked at only when Subtri is not null.
    bool SoComBaseReduzida;
    TCfopRegra Cfop;
    // Name of a column that the product statement must select, since it is looked up by name for
    // every listing that has rows.
    const char* CodBen;
    // The last two digits of the CST; the product's ORIPRO goes in front.
    const char* Cst;
    // When false, the rate becomes "0.00" whatever RESICM holds.
    bool ComAliquota;
};

// Order matters twice. The reduced-base line for "0" stands before the plain one, which would
// otherwise take those cells too, and the null line stands last because it matches anything, so
// that each cell gets a rule. SUBTRI "0" gives CST ending "20" with a reduced base and "00"
// without; SUBTRI "7" falls through to "90".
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
    // ValidaGTIN answers with an empty result for a good code, so its test reads the other way
    // round from ValidaEAN13.
    return ValidaEAN13(pCodigo) || ValidaGTIN(pCodigo).empty();
}

// The fragment is appended to the WHERE of the CODEAN subquery, hence its leading blank. It holds
// that subquery to one row, since a scalar subquery that returns two makes the whole statement
// fail.
std::string PrimeiroEAN(int pTipoBanco) {
    switch (pTipoBanco) {
    case 0:
        // ROWNUM is a condition and needs the AND; LIMIT is a clause of its own and works only at
        // the very end of the subquery.
        return " AND ROWNUM = 1";
    case 1:
        return " LIMIT 1";
    default:
        throw TKorvelException("Tipo de banco de dados " + std::to_string(pTipoBanco) +
                               " sem consulta de produtos: configure Oracle (0) ou PostgreSQL (1).");
    }
}

// The text of a column as the dataset reads it; a text column is copied as the server sent it.
void Copia(std::string& pDestino, const TDbField& pCampo) {
    if (pCampo.DataType() == ftString || pCampo.DataType() == ftMemo)
        pDestino.assign(pCampo.Text());
    else
        pDestino = pCampo.AsString();
}

std::string Texto(const TDbField& pCampo) {
    std::string t;
    Copia(t, pCampo);
    return t;
}

// The columns of the open product query that a row is read through, each found by name once per listing.
struct TColunasProduto {
    explicit TColunasProduto(TDbQuery& q)
        : Chave(q.FieldByName("Chave")), FilMat(q.FieldByName("FILMAT")), CodMat(q.FieldByName("CODMAT")),
          CodCor(q.FieldByName("CODCOR")), CodTam(q.FieldByName("CODTAM")), FatCon(q.FieldByName("FATCON")),
          GraKit(q.FieldByName("GRAKIT")), ProductID(q.FieldByName("ProductID")), Signat(q.FieldByName("SIGNAT")),
          StatusID(q.FieldByName("StatusID")), ProductTypeID(q.FieldByName("ProductTypeID")),
          Iiptpr(q.FieldByName("IIPTPR")), ProductGroupID(q.FieldByName("ProductGroupID")),
          Depart(q.FieldByName("DEPART")), DesDep(q.FieldByName("DESDEP")), UnitTypeID(q.FieldByName("UnitTypeID")),
          UniMed(q.FieldByName("UNIMED")), DesMed(q.FieldByName("DESMED")), NomeProduto(q.FieldByName("NomeProduto")),
          InternalCode(q.FieldByName("InternalCode")), SalePrice(q.FieldByName("SalePrice")),
          NCM(q.FieldByName("NFCeNCM")), CEST(q.FieldByName("NFCeCEST")), CSTPIS(q.FieldByName("NFCeCSTPIS")),
          AliqPIS(q.FieldByName("NFCeAliqPIS")), CSTCOFINS(q.FieldByName("NFCeCSTCOFINS")),
          AliqCOFINS(q.FieldByName("NFCeAliqCOFINS")), MotBenef(q.FieldByName("NFCeMotBenef")),
          NomImg(q.FieldByName("NOMIMG")), RegraCodFis(q.FieldByName("REGRA_CODFIS")), CodEan(q.FieldByName("CODEAN")),
          RefPro(q.FieldByName("REFPRO")), Subtri(q.FieldByName("SUBTRI")), RedCF(q.FieldByName("RED_CF")),
          IcmsRe(q.FieldByName("ICMSRE")), AplCon(q.FieldByName("APLCON")), CFOP(q.FieldByName("NFCeCFOP")),
          OriPro(q.FieldByName("ORIPRO")), AliqICMS(q.FieldByName("NFCeAliqICMS")) {
        // Keeps CodBen in step with RegrasICMS: the index of a rule is the index of its column.
        // Two rules may share a column, as SUBTRI "2" and "4" do with CODBEN_40.
        for (size_t i = 0; i < RegrasICMS.size(); ++i)
            CodBen[i] = &q.FieldByName(RegrasICMS[i].CodBen);
    }

    // References to the query's own fields, which show the current row, so one instance serves the
    // whole loop across Next. It must not outlive the query.
    const TDbField &Chave, &FilMat, &CodMat, &CodCor, &CodTam, &FatCon, &GraKit, &ProductID, &Signat, &StatusID,
        &ProductTypeID, &Iiptpr, &ProductGroupID, &Depart, &DesDep, &UnitTypeID, &UniMed, &DesMed, &NomeProduto,
        &InternalCode, &SalePrice, &NCM, &CEST, &CSTPIS, &AliqPIS, &CSTCOFINS, &AliqCOFINS, &MotBenef, &NomImg,
        &RegraCodFis, &CodEan, &RefPro, &Subtri, &RedCF, &IcmsRe, &AplCon, &CFOP, &OriPro, &AliqICMS;
    // The benefit code column of each ICMS rule.
    std::array<const TDbField*, RegrasICMS.size()> CodBen{};
};

// A column that holds exactly pValor.
bool Vale(const TDbField& pCampo, std::string_view pValor) {
    // The comparison is exact, so case and blanks count: "T " is not "T".
    if (pCampo.DataType() == ftString || pCampo.DataType() == ftMemo)
        return pCampo.Text() == pValor;
    return pCampo.AsString() == pValor;
}

// One row as a product.
std::unique_ptr<TProduct> NovoProduto(const TColunasProduto& c) {
    auto p = std::make_unique<TProduct>(Texto(c.Chave));
    Copia(p->FilMat, c.FilMat);
    Copia(p->CodMat, c.CodMat);
    p->CodCor = c.CodCor.AsInteger();
    p->CodTam = c.CodTam.AsInteger();
    p->FatCon = c.FatCon.AsCurrency();
    p->Kit = Vale(c.GraKit, "T");
    Copia(p->ProductID, c.ProductID);
    // The statement makes SIGNAT negative when the cell's GRAATI is not 'T' and leaves an already
    // negative one alone, as another change of sign would turn it positive. A product with SIGNAT
    // 1 and an inactive cell arrives as -1 and is not Ativo; zero is not Ativo either.
    p->Ativo = c.Signat.AsInteger() > 0;
    Copia(p->StatusID, c.StatusID);
    Copia(p->ProductTypeID, c.ProductTypeID);
    // Has to be set before the ICMS rules below, which choose between 5101 and 5102 by it.
    p->ProducaoPropria = Vale(c.Iiptpr, "P");
    Copia(p->ProductGroupID, c.ProductGroupID);
    // DEPART is a text column; a value that is not a number becomes 0 instead of raising.
    p->Depart = StrToIntDef(Trim(Texto(c.Depart)), 0);
    Copia(p->DesDep, c.DesDep);
    Copia(p->UnitTypeID, c.UnitTypeID);
    Copia(p->UniMed, c.UniMed);
    Copia(p->DesMed, c.DesMed);
    // The statement gives up to 254 characters, of which two fields of 50 are filled. A name of 70
    // is split into 50 in name and 20 in NameEng; what lies beyond position 100 is dropped.
    const std::string nome = Texto(c.NomeProduto);
    p->name = Copy(nome, 1, 50);
    p->NameEng = Copy(nome, 51, 50);
    Copia(p->InternalCode, c.InternalCode);
    // Prices and rates are text already formatted by the statement: a price of 12.5 comes with
    // four decimals, a rate of 18 with two.
    Copia(p->SalePrice, c.SalePrice);
    Copia(p->NFCeNCM, c.NCM);
    Copia(p->NFCeCEST, c.CEST);
    Copia(p->NFCeCSTPIS, c.CSTPIS);
    Copia(p->NFCeAliqPIS, c.AliqPIS);
    Copia(p->NFCeCSTCOFINS, c.CSTCOFINS);
    Copia(p->NFCeAliqCOFINS, c.AliqCOFINS);
    Copia(p->NFCeMotBenef, c.MotBenef);

    // The picture, when it is one the controller shows.
    const std::string imagem = Trim(Texto(c.NomImg));
    if (!imagem.empty()) {
        const std::string extensao = UpperCase(ExtractFileExt(imagem));
        // Pos finds the kind anywhere in the extension, so its leading dot does no harm, and
        // UpperCase lets "foto.jpg" pass. "foto.jpeg" does not contain JPG and gets no picture.
        // The path must exist on the machine running this code; otherwise ImageBase64 is left as
        // the product was created.
        if ((Pos("PNG", extensao) > 0 || Pos("JPG", extensao) > 0) && FileExists(imagem))
            p->ImageBase64 = CodificaArquivoBase64(imagem, false);
    }

    // The bar code by the configured rule.
    const TEnumRegraCodigoFiscal regra = TEnum::RegraCodigoFiscalFromInt(c.RegraCodFis.AsInteger());
    const std::string ean = Texto(c.CodEan);
    // Not const, because its text is moved into BarCode in the branches that use it.
    std::string refpro = Texto(c.RefPro);
    // Without an EAN, REFPRO is taken as it is, under either rule. With one, the grade reference
    // rule takes REFPRO only if it passes as a bar code and otherwise leaves BarCode empty, while
    // the other rules prefer the EAN and fall back to REFPRO unchecked. So a REFPRO of "AB-12" is
    // sent when the cell has no EAN, but gives an empty code under the reference rule when it has
    // one.
    if (Trim(ean).empty())
        p->BarCode = std::move(refpro);
    else if (regra == TEnumRegraCodigoFiscal::TEnumRegraCodigoFiscal_ReferenciaGrade)
        p->BarCode = CodigoAceito(refpro) ? std::move(refpro) : std::string();
    else
        p->BarCode = CodigoAceito(ean) ? ean : std::move(refpro);

    // The ICMS rule: the first line that applies.
    const std::string subtri = Texto(c.Subtri);
    // Needs the branch's RED_CF, a reduction other than zero and an APLCON that is neither "F" nor
    // "O". A cell without a TD_IRE row has a null APLCON, but its ICMSRE arrives as 0 and already
    // rules it out. Only SUBTRI "0" depends on the result.
    const bool baseReduzida =
        Vale(c.RedCF, "T") && c.IcmsRe.AsCurrency() != Currency() && !Vale(c.AplCon, "F") && !Vale(c.AplCon, "O");
    for (size_t i = 0; i < RegrasICMS.size(); ++i) {
        const TRegraICMS& r = RegrasICMS[i];
        // A null Subtri skips the whole test, so the last line is never passed over. For SUBTRI
        // "0" without a reduced base, the first line is skipped for its flag and the second
        // applies.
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
            // The first four characters of NATDEN of the sale nature set in KV_CFG, so it comes
            // from the configuration and not from the product.
            Copia(p->NFCeCFOP, c.CFOP);
            break;
        }
        Copia(p->NFCeCodBenef, *c.CodBen[i]);
        // ORIPRO overwrites the field first and the rule's digits are appended after it: origin
        // "0" with rule "60" gives "060".
        Copia(p->NFCeCST, c.OriPro);
        p->NFCeCST += r.Cst;
        if (r.ComAliquota)
            Copia(p->NFCeAliqICMS, c.AliqICMS);
        else
            p->NFCeAliqICMS = "0.00";
        // Leaves the for loop. Without it the null line would go on to overwrite the result of
        // every earlier match.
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
    // The COALESCE covers only a row whose DATFIM is null. With no row at all nothing is selected,
    // so the time is asked for separately.
    if (q->IsEmpty())
        return Util()->GetAgora();
    return q->FieldByName("DatUltSinc").AsDateTime();
}

void TPosControleDAO::SetDataUltimaSincronizacao(const std::string& pMarca, TDateTime pData) {
    auto q = FDB->NewQuery();
    {
        TSqlAdd sql(q.get(), false);
        // The right-hand sides of an UPDATE see the row as it was, so DATINI gets the former
        // DATFIM although both are set together. A mark of 10:00 to 11:00 set to 12:00 becomes
        // 11:00 to 12:00. Setting the same end twice leaves start and end equal, and the earlier
        // start is lost.
        sql.Add("UPDATE KV_ATU ATU SET ATU_EM = Agora(), DATINI = DATFIM, DATFIM = :DATFIM");
        sql.Add(" WHERE ATU.DESATU = :DESATU");
        sql.SetParam("DATFIM", pData, true);
        sql.SetParam("DESATU", UpperCase(pMarca));
    }
    q->ExecSQL();
}

std::string TPosControleDAO::SqlConsultaProdutoServico(int pTipoBanco) {
    // Taken before the text is built, so an unknown database kind raises here.
    const std::string primeiroEAN = PrimeiroEAN(pTipoBanco);
    // The inner query TAB gathers the raw values; the outer one formats them, drops cells without
    // a price above zero and sorts. The latest of the product, configuration and 'CONFIGURACAO'
    // stamps is tested, so a change to the configuration brings back products untouched for
    // months. BETWEEN counts both ends: a cell stamped exactly where two windows meet comes in
    // both. The inner joins also filter, so a cell whose product has no KV_IUF row for the
    // branch's state and REGESP is not listed, whereas a missing ICMS rate arrives as 0. Column
    // names must match those TColunasProduto asks for.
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
    // No changes give an empty list, never a null one.
    if (q->Eof())
        return lista;
    // Bound after the query is open and before the loop, which saves a search by name for each
    // column of each row.
    const TColunasProduto colunas(*q);
    for (; !q->Eof(); q->Next())
        lista->Add(NovoProduto(colunas));
    return lista;
}

void TPosControleDAO::SetProductID_KV_GRA(const TProduct& pProduct) {
    auto q = FDB->NewQuery();
    {
        TSqlAdd sql(q.get(), false);
        // The DUMMY assignment asks for the change stamp to be kept; otherwise storing an
        // identifier could make the cell look changed and return it in the next window.
        sql.Add("UPDATE KV_GRA GRA SET CODPOS_GRA = :CODPOS_GRA, DUMMY = Constante('MANTEM_ATU_EM')");
        sql.Add(
            " WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT AND GRA.CODCOR = :CODCOR AND GRA.CODTAM = :CODTAM");
        sql.SetParam("CODPOS_GRA", pProduct.ProductID);
        // The keys are padded to the width they are compared in: FilMat "1" becomes "001" and
        // CodMat "123" gets two leading blanks. Unpadded values would match no row and the
        // identifier would not be stored.
        sql.SetParam("FILMAT", PreencheEsquerda(pProduct.FilMat, U'0', 3));
        sql.SetParam("CODMAT", PreencheEsquerda(pProduct.CodMat, U' ', 5));
        sql.SetParam("CODCOR", std::to_string(pProduct.CodCor));
        sql.SetParam("CODTAM", std::to_string(pProduct.CodTam));
    }
    q->ExecSQL();
}
