// The statements of the build step: work-table fills and record queries.
#include "fiscal/paf/sintegra/KVUSintegra.h"

#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// INSERT with SELECT pairs columns by position, not by name. This list and kValoresVenda must
// therefore keep the same order and length, or values land in the wrong columns of TW_VEN_FIS.
const std::string kColunasVenda =
    "TIPTRO, CODFIL, SEQUEN, ATU_EM, COMSOB, CODVEN, VLRNOT, VLRLIQ, TIPNOT, FILVEN, FILUSU, FILPGT, FILCLI, "
    "NUMNOT, NUMECF, FLGTIP, FLGEST, DATHOR, CODNAT, CODSER, CODUSU, CODPGT, CODCLI, AUTENT, UFLOJA, TRIBUT, "
    "FINANC, EMIDES, CONSFI, FILPRE, CODPRE, ENDFAT, ENDENT, ENDCOB, BASUBS, SUBSTT, CODFIN, ESPECI, FILENT, "
    "FILGUI, VLRSEG, VLRFRE, TIPTRA, SINAL, SIGNAT, SEQFAT, RETIDO, PROPGT, PRAMED, PESLIQ, PESBRU, PERENT, "
    "PERCOM, NUMVOL, NUMCON, NROIMP, FILTRA, FILFAT, FILCOB, DESCON, DATSAI, CODTRA, CODGUI, LANVEN, MARCAS, "
    "VINCUL, CODEXT, CODCTR, EXPORT, REDTOT, NUMDOC, INSEST, MODNOT, UFNOTA, ICMFRE, ALQFRE, CNT_RO, OUTTAX, "
    "FUNRUR, DATFIS, SATSER, SATCFE, CHAVEA";

// The same columns as read from the copy view: CODSER and INSEST trimmed, insurance and freight 0 when null.
const std::string kValoresVenda =
    "VEN.TIPTRO, VEN.CODFIL, VEN.SEQUEN, VEN.ATU_EM, VEN.COMSOB, VEN.CODVEN, VEN.VLRNOT, VEN.VLRLIQ, VEN.TIPNOT, "
    "VEN.FILVEN, VEN.FILUSU, VEN.FILPGT, VEN.FILCLI, VEN.NUMNOT, VEN.NUMECF, VEN.FLGTIP, VEN.FLGEST, VEN.DATHOR, "
    "VEN.CODNAT, TRIM(VEN.CODSER), VEN.CODUSU, VEN.CODPGT, VEN.CODCLI, VEN.AUTENT, VEN.UFLOJA, VEN.TRIBUT, "
    "VEN.FINANC, VEN.EMIDES, VEN.CONSFI, VEN.FILPRE, VEN.CODPRE, VEN.ENDFAT, VEN.ENDENT, VEN.ENDCOB, VEN.BASUBS, "
    "VEN.SUBSTT, VEN.CODFIN, VEN.ESPECI, VEN.FILENT, VEN.FILGUI, NVL(VEN.VLRSEG, 0), NVL(VEN.VLRFRE, 0), "
    "VEN.TIPTRA, VEN.SINAL, VEN.SIGNAT, VEN.SEQFAT, VEN.RETIDO, VEN.PROPGT, VEN.PRAMED, VEN.PESLIQ, VEN.PESBRU, "
    "VEN.PERENT, VEN.PERCOM, VEN.NUMVOL, VEN.NUMCON, VEN.NROIMP, VEN.FILTRA, VEN.FILFAT, VEN.FILCOB, VEN.DESCON, "
    "VEN.DATSAI, VEN.CODTRA, VEN.CODGUI, VEN.LANVEN, VEN.MARCAS, VEN.VINCUL, VEN.CODEXT, VEN.CODCTR, VEN.EXPORT, "
    "VEN.REDTOT, VEN.NUMDOC, TRIM(VEN.INSEST), VEN.MODNOT, VEN.UFNOTA, VEN.ICMFRE, VEN.ALQFRE, VEN.CNT_RO, "
    "VEN.OUTTAX, VEN.FUNRUR, VEN.DATFIS, VEN.SATSER, VEN.SATCFE, VEN.CHAVEA";

// Paired by position with the select list written out in MontaQueryItensVenda; change both
// together.
const std::string kColunasItem =
    "CODFIL, SEQUEN, NUMNOT, CODSER, NUMITE, CODCOR, CODMAT, CODTAM, VLRMOV, TIPPRO, QTDMOV, LANEST, FILMAT, "
    "SITKIT, SITMOV, NUMORI, ITEORI, VEN_DATHOR, REDITE, DUMMY, ICMTIP, NUMEXT, EMBORI, EMBQTD, TAX001, TAX002, "
    "TIP001, VLR001, VLR002, COMISS, VINCUL, EXPORT, REDVLR, ITELIQ, NATFIS, BASICM, OUTRAS, BASINT, CODCST, "
    "VLRFRE, ICMFRE, VLRSEG, ICMSEG, OUTTAX, ICMTAX";

// The product code of the fiscal files, from a grade cell aliased GRA.
const std::string kCodigoProduto = "GRA.FILMAT || RPAD(REPLACE(NVL(GRA.SEQUEN, ' '), ' ', '0'), 10, '0') || ' '";
// The lowest upper-case unit of the cell, six characters.
const std::string kUnidade = "RPAD(NVL((SELECT MIN(UPPER(MED.UNIMED)) FROM TD_MED MED WHERE MED.CODTAB = GRA.UNIFOR), "
                             "' '), 6)";

// Situation or rate of a sale item aliased IVE.
const char* const kSituacao = "CASE WHEN IVE.ICMTIP = '0' AND NVL(IVE.TAX001, 0) = 0 THEN 'I   '"
                              " WHEN IVE.ICMTIP = '0' THEN LPAD(TRUNC(IVE.TAX001 * 100), 4, '0')"
                              " WHEN IVE.ICMTIP = '3' THEN 'F   ' ELSE 'I   ' END";

// An SQL literal, quotes included, of the width of the serial field. It replaces the serial of a
// coupon for which no reduction gives one.
const char* const kVinteZeros = "'00000000000000000000'";

} // namespace

// Sets the SQL only; EscreveRegistros opens the query later. The views deliver finished lines in
// LINHA, so all that varies is the condition and the order.
void TSintegra::MontaQueryView(TDbQuery& pQuery, const std::string& pView, bool pFilialPeriodo,
                               const std::string& pOrdem) {
    TSqlAdd sql(&pQuery, false);
    sql.Add("SELECT LINHA FROM " + pView);
    if (pFilialPeriodo) {
        sql.Add(" WHERE CODFIL = :CODFIL AND " + PeriodoSQL("DATAOK"));
        sql.SetParam("CODFIL", Filial);
    }
    sql.Add(" ORDER BY " + pOrdem);
}

// Copies the sales of the branch and period into this session's rows. Items, sold products and
// coupons are read from the copy, so a sale left out here is missing from all of them.
void TSintegra::MontaQueryVenda(const std::string& pEstado) {
    TDbQuery& q = FDm->oQuery;
    TSqlAdd sql(&q, false);
    sql.Add("INSERT INTO TW_VEN_FIS (SESSION_ID, " + kColunasVenda + ")");
    sql.Add("SELECT USERENV('SESSIONID'), " + kValoresVenda);
    sql.Add("  FROM TV_VEN_FIS VEN");
    sql.Add(" WHERE VEN.CODFIL = :CODFIL AND " + PeriodoSQL("VEN.DATHOR"));
    // Belongs to the files of a single state. The mark "%%" of the complete file is no state, and
    // an equality with it would find nothing.
    sql.Add("   AND VEN.UFNOTA = :UF", pEstado != "%%");
    sql.SetParam("CODFIL", Filial);
    sql.SetParam("UF", pEstado);
    Executa(q);
}

// Copies the items of the sales already in TW_VEN_FIS, so it inherits their period and state and
// must run after MontaQueryVenda.
void TSintegra::MontaQueryItensVenda() {
    TDbQuery& q = FDm->oQuery;
    TSqlAdd sql(&q, false);
    sql.Add("INSERT INTO TW_IVE_FIS (SESSION_ID, " + kColunasItem + ")");
    sql.Add("SELECT USERENV('SESSIONID'), IVE.CODFIL, IVE.SEQUEN, IVE.NUMNOT, TRIM(IVE.CODSER), IVE.NUMITE, "
            "IVE.CODCOR, IVE.CODMAT, IVE.CODTAM, IVE.VLRMOV, IVE.TIPPRO, IVE.QTDMOV, IVE.LANEST, IVE.FILMAT, "
            "IVE.SITKIT, IVE.SITMOV, IVE.NUMORI, IVE.ITEORI, IVE.VEN_DATHOR, IVE.REDITE, IVE.DUMMY, IVE.ICMTIP, "
            "IVE.NUMEXT, IVE.EMBORI, IVE.EMBQTD, IVE.TAX001, IVE.TAX002, IVE.TIP001, IVE.VLR001, IVE.VLR002, "
            "IVE.COMISS, IVE.VINCUL, IVE.EXPORT, IVE.REDVLR, IVE.ITELIQ, IVE.NATFIS, IVE.BASICM, IVE.OUTRAS, "
            "IVE.BASINT, IVE.CODCST, IVE.VLRFRE, IVE.ICMFRE, IVE.VLRSEG, IVE.ICMSEG, IVE.OUTTAX, IVE.ICMTAX");
    sql.Add("  FROM TV_IVE_FIS IVE");
    // Null counts as '0' and is kept; without NVL the comparison would be unknown and the item
    // would be dropped.
    sql.Add(" WHERE IVE.CODFIL = :CODFIL AND NVL(IVE.TIPPRO, '0') <> '1'");
    // The sales copied for this file: of the branch, the period and the file's state.
    sql.Add("   AND EXISTS (SELECT 1 FROM TW_VEN_FIS VEN WHERE VEN.SESSION_ID = USERENV('SESSIONID')");
    sql.Add("               AND VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN)");
    sql.SetParam("CODFIL", Filial);
    Executa(q);
}

// Copies purchases and freight documents with the supplier's data already cleaned and padded.
// Callers must have CheckCompras or CheckFretes set: with neither, the IN list would be empty and
// the statement invalid.
void TSintegra::MontaQueryCompras(const std::string& pEstado) {
    std::string origens;
    if (CheckCompras)
        origens = "'C'";
    // Gives 'C', 'F' or 'C', 'F'; the comma appears only when both are wanted.
    if (CheckFretes)
        origens += std::string(origens.empty() ? "" : ", ") + "'F'";
    TDbQuery& q = FDm->oQuery;
    TSqlAdd sql(&q, false);
    sql.Add("INSERT INTO TW_COM_FIS (SESSION_ID, ORIGEM, CODFIL, SEQUEN, CODSER, SUBSER, NUMNOT, DATENT, DATOPE, "
            "FLGEST, FILFOR, CODFOR, TIPPAR, NATURE, MODNOT, UFNOTA, NUMDOC, INSEST, VLRNOT, BASICM, VLRICM, PERICM, "
            "BASUBS, ICMSUB, VLRFRE, VLRRET, VLRIPI, OUTDES)");
    sql.Add(
        "SELECT USERENV('SESSIONID'), FIS.ORIGEM, COM.CODFIL, COM.SEQUEN, TRIM(FIS.SEREXP), COM.SUBSER, "
        "COM.NUMNOT, COM.DATENT, COM.DATOPE, COM.FLGEST, COM.FILFOR, COM.CODFOR, CLI.TIPPAR, NVL(TO_CHAR(CFO.CODTAB), "
        "COM.CODCFO),");
    sql.Add("       LPAD(NVL(NVL(FIS.MODNOT, CFO.CFOMOD), '01'), 2, '0'), NVL(COM.UFNOTA, EN.SIGEST),");
    // The number comes from the address, else the customer, else the linked customer. TRANSLATE
    // deletes the punctuation and spaces; the X mapped to itself is there because Oracle returns
    // null for an empty target. So '123.456-7' becomes '1234567' and then '00000001234567'.
    sql.Add("       LPAD(NVL(TRANSLATE(NVL(NVL(EN.NUMDOC, CLI.NUMDOC), VIN.NUMDOC), 'X,./- ', 'X'), '0'), 14, '0'),");
    sql.Add("       CASE WHEN CLI.FLGTIP = 0 THEN 'ISENTO'");
    sql.Add(
        "            ELSE RPAD(NVL(TRANSLATE(TRIM(NVL(NVL(EN.INSEST, CLI.INSEST), VIN.INSEST)), 'X,./-', 'X'), ' '),"
        " 14) END,");
    sql.Add("       COM.VLRNOT,");
    // A missing base is worked back from the tax: VLRICM 36 at PERICM 18 gives 36 * 100 / 18 =
    // 200. A rate of zero or null gives 0 and avoids the division.
    sql.Add(
        "       NVL(COM.BASICM, CASE WHEN COM.PERICM > 0 THEN ROUND(COM.VLRICM * 100 / COM.PERICM, 2) ELSE 0 END),");
    sql.Add("       COM.VLRICM, COM.PERICM, COM.BASUBS, COM.ICMSUB, NVL(COM.VLRFRE, 0), NVL(COM.VLRRET, 0), "
            "NVL(COM.VLRIPI, 0), COM.OUTDES");
    sql.Add("  FROM TV_CMP COM");
    sql.Add("  JOIN KV_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR");
    sql.Add("  JOIN KV_FIS FIS ON FIS.CODSER = COM.CODSER AND NVL(FIS.SUBSER, '$$$') = NVL(COM.SUBSER, '$$$')");
    // The kind of supplier decides the origin: TIPPAR 'T' looks for an 'F' series, the others for
    // a 'C' one. As an inner join it also drops documents whose series is not marked for export.
    sql.Add("                 AND FIS.EXPORT = 'T' AND FIS.ORIGEM = CASE WHEN CLI.TIPPAR = 'T' THEN 'F' ELSE 'C' END");
    sql.Add("  LEFT JOIN KV_CLI VIN ON VIN.FILCLI = CLI.FILVIN AND VIN.CODCLI = CLI.CODVIN");
    sql.Add("  LEFT JOIN TD_CFO CFO ON TO_CHAR(CFO.CODTAB) = COM.CODCFO");
    sql.Add("  LEFT JOIN KV_END EN ON EN.FILCLI = COM.FILFOR AND EN.CODCLI = COM.CODFOR");
    // A purchase without an address of its own uses number 1 at the supplier's branch.
    sql.Add("                    AND EN.FILEND = NVL(COM.FILEND, COM.FILFOR) AND EN.NUMEND = NVL(COM.NUMEND, 1)");
    sql.Add(" WHERE COM.CODFIL = :CODFIL AND " + PeriodoSQL("COM.DATOPE"));
    sql.Add("   AND FIS.ORIGEM IN (" + origens + ")");
    sql.Add("   AND NVL(COM.UFNOTA, 'SC') = :UF", pEstado != "%%");
    sql.SetParam("CODFIL", Filial);
    sql.SetParam("UF", pEstado);
    Executa(q);
}

// Needs the rows of MontaQueryCompras, which bring the branch and period with them; that is why no
// parameter is set. Freight rows are kept out by ORIGEM and TIPPAR.
void TSintegra::MontaQueryItensCompra() {
    TDbQuery& q = FDm->oQuery;
    TSqlAdd sql(&q, false);
    sql.Add("INSERT INTO TW_ICO_FIS (SESSION_ID, CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, "
            "VLRMOV, VLRDES, VLRIPI, IPIITE, TIPITE, ICMTIP, OUTICM, ICMITE, BASICM, VLRICM, MVACOM, CODCST, ICMVEN, "
            "NATURE, MODNOT)");
    sql.Add("SELECT USERENV('SESSIONID'), ICO.CODFIL, ICO.SEQUEN, ICO.NUMITE, ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, "
            "ICO.CODTAM, ICO.QTDMOV, ICO.VLRMOV, ICO.VLRDES, ICO.VLRIPI, ICO.IPIITE, ICO.TIPITE, ICO.ICMTIP, "
            "ICO.OUTICM,");
    sql.Add("       ICO.ICMITEDIF, ICO.BASICMDIF, ICO.VLRICMDIF, NVL(ICO.MVACOMDIF, 0), ICO.CODCSTDIF, ICO.ICMVENDIF, "
            "ICO.CODCFO, COM.MODNOT");
    sql.Add("  FROM KV_ICO ICO");
    sql.Add("  JOIN TW_COM_FIS COM ON COM.SESSION_ID = USERENV('SESSIONID') AND COM.CODFIL = ICO.CODFIL");
    sql.Add("                     AND COM.SEQUEN = ICO.SEQUEN AND COM.ORIGEM = 'C' AND NVL(COM.TIPPAR, ' ') <> 'T'");
    Executa(q);
}

// Writes a single row with the period, the inventory date and two flags. It runs without the
// inventory option as well, and then both flags are 'F'.
void TSintegra::MontaQueryInventario() {
    const std::string inventario = CheckInventario ? "'T'" : "'F'";
    TDbQuery& q = FDm->oQuery;
    TSqlAdd sql(&q, false);
    sql.Add("INSERT INTO TW_INV_FIS (SESSION_ID, CODFIL, DATINI, DATFIM, DATINV, TEM_PRECOM, TEM_CUSREP)");
    sql.Add("SELECT USERENV('SESSIONID'), :CODFIL, " + DataSQL(DataIni) + ", " + DataSQL(DataFim) + ", " +
            DataSQL(DataInventario) + ", " + inventario + ", " + inventario + " FROM DUAL");
    sql.SetParam("CODFIL", Filial);
    Executa(q);
}

// Stores the products under substitution that had stock before the period, then calls the database
// routine. The insert has to be executed first, since both use the same query object and
// transaction.
void TSintegra::InsereRestituicao() {
    // The last day of the month before DataIni: for a period starting on 15 March it steps back
    // from 1 March to the end of February.
    const std::string data = DataSQL(IncDay(StartOfTheMonth(DataIni), -1));
    // Kept as text because the same call is needed in the select list and in WHERE, where a column
    // alias cannot be used.
    const std::string saldo = "CustoMedio(SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, 1, " + data + ")";
    TDbQuery& q = FDm->oQuery;
    {
        TSqlAdd sql(&q, false);
        sql.Add("INSERT INTO TW_INV_FIS_PRO_SUB (SESSION_ID, CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATINV, QTDSAL)");
        sql.Add("SELECT USERENV('SESSIONID'), SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, " + data +
                ", " + saldo);
        sql.Add("  FROM KV_SAL SAL");
        sql.Add(" WHERE SAL.CODFIL = :CODFIL AND SAL.CODMUL = 0 AND " + saldo + " > 0");
        sql.Add("   AND EXISTS (SELECT 1 FROM KV_IUF IUF WHERE IUF.FILMAT = SAL.FILMAT AND IUF.CODMAT = SAL.CODMAT");
        sql.Add("               AND IUF.ESTADO = :UFLOJA AND IUF.SUBTRI = '3')");
        sql.SetParam("CODFIL", Filial);
        sql.SetParam("UFLOJA", FUfLoja);
    }
    Executa(q);
    TSqlAdd sql(&q, false);
    // Oracle runs the procedure in an anonymous block, while PostgreSQL calls it as a function
    // through SELECT.
    if (TipoBanco() == 0)
        sql.Add("BEGIN GeraDocEntradaInvRestituicao(); END;");
    else
        sql.Add("SELECT GeraDocEntradaInvRestituicao()");
    Executa(q);
}

// Adds one row for each purchased product and pair of IPI and ICMS rates. A product bought at two
// rates therefore appears twice.
void TSintegra::InsereTwFis75Compra() {
    TDbQuery& q = FDm->oQuery;
    TSqlAdd sql(&q, false);
    sql.Add("INSERT INTO TW_FIS_75 (SESSION_ID, CODFIL, DATAOK, FILMAT, CODMAT, CODCOR, CODTAM, CODIGO, UNIDAD, "
            "PERIPI, PERICM, TIPPRO, BASSUB)");
    // The date is not part of the grouping, so the latest purchase day stands for the whole group.
    sql.Add("SELECT /*+ INDEX(ICO IX_WICO_FIS) */ USERENV('SESSIONID'), COM.CODFIL, MAX(TRUNC(COM.DATOPE)), "
            "GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,");
    // The code replaces blanks by zeros and fills to ten characters: FILMAT '001' with SEQUEN '
    // 4512' gives '001', '0045120000' and a blank, 14 characters in all. The record 60 lines use
    // the same expression, so their products match those listed here.
    sql.Add("       " + kCodigoProduto + ", " + kUnidade + ",");
    sql.Add("       NVL(ICO.IPIITE, 0), NVL(ICO.ICMITE, 0), TO_CHAR(PRO.TIPPRO),");
    // Counts only items whose two codes join to '03', null being read as '0', with a rate other
    // than zero. The amount is held in hundredths, so OUTICM 12.34 adds 1234.
    sql.Add("       SUM(CASE WHEN NVL(ICO.TIPITE, '0') || NVL(ICO.ICMTIP, '0') = '03' AND NVL(ICO.ICMITE, 0) <> 0");
    sql.Add("                THEN TRUNC(NVL(ICO.OUTICM, 0) * 100) ELSE 0 END)");
    sql.Add("  FROM TW_COM_FIS COM");
    sql.Add("  JOIN TW_ICO_FIS ICO ON ICO.SESSION_ID = COM.SESSION_ID AND ICO.CODFIL = COM.CODFIL "
            "AND ICO.SEQUEN = COM.SEQUEN");
    sql.Add("  JOIN KV_GRA GRA ON GRA.FILMAT = ICO.FILMAT AND GRA.CODMAT = ICO.CODMAT AND GRA.CODCOR = ICO.CODCOR "
            "AND GRA.CODTAM = ICO.CODTAM");
    sql.Add("  JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
    sql.Add(" WHERE COM.SESSION_ID = USERENV('SESSIONID') AND NVL(COM.FLGEST, ' ') <> 'D'");
    // GRA.SEQUEN and GRA.UNIFOR must be listed because the code and the unit are built from them.
    // Grouping by NVL puts null and zero rates in one row.
    sql.Add(" GROUP BY COM.CODFIL, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.SEQUEN, GRA.UNIFOR, "
            "NVL(ICO.IPIITE, 0), NVL(ICO.ICMITE, 0), PRO.TIPPRO");
    Executa(q);
}

// Works in two levels: the inner query computes each item, including a base that needs a subquery
// over its sale, and the outer one adds up equal products of the same day.
void TSintegra::InsereTwFis75Venda() {
    TDbQuery& q = FDm->oQuery;
    TSqlAdd sql(&q, false);
    sql.Add("INSERT INTO TW_FIS_75 (SESSION_ID, CODFIL, DATAOK, FILMAT, CODMAT, CODCOR, CODTAM, CODIGO, UNIDAD, "
            "PERIPI, PERICM, TIPPRO, BASSUB)");
    sql.Add("SELECT /*+ RULE */ USERENV('SESSIONID'), X.CODFIL, X.DATAOK, X.FILMAT, X.CODMAT, X.CODCOR, X.CODTAM, "
            "X.CODIGO, X.UNIDAD, X.PERIPI, X.PERICM, X.TIPPRO, SUM(X.BASSUB)");
    sql.Add("  FROM (SELECT VEN.CODFIL, TRUNC(VEN.DATHOR) AS DATAOK, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,");
    sql.Add("               " + kCodigoProduto + " AS CODIGO, " + kUnidade + " AS UNIDAD,");
    sql.Add("               NVL(IVE.TAX002, 0) AS PERIPI,");
    // Only an 'M0' item carries its rate; a missing TIP001 is read as 'M'. The others go out with
    // 0.
    sql.Add("               CASE WHEN NVL(IVE.TIP001, 'M') || IVE.ICMTIP = 'M0' THEN IVE.TAX001 ELSE 0 END AS PERICM,");
    sql.Add("               IVE.TIPPRO,");
    // Substitution base of an "M3" item: its share of the net value less the substitution tax and the reductions.
    sql.Add("               CASE WHEN NVL(IVE.TIP001, 'M') || IVE.ICMTIP = 'M3' THEN");
    // The result is in hundredths. With VLRNOT 200, VLRLIQ 180, SUBSTT 10 and no reductions, an
    // item of 50 gives 50 * 100 * 170 / 200 = 4250. If an item of 100 in the same sale has REDITE
    // 10, its reduction is 100 * 180 / 200 * 10 / 100 = 9, and the result is 50 * 100 * 161 / 200
    // = 4025.
    sql.Add("                    ABS(ROUND(IVE.VLRMOV * 100 * (NVL(VEN.VLRLIQ, 0) - NVL(VEN.SUBSTT, 0)");
    sql.Add("                        - (SELECT NVL(SUM(ABS(ROUND(R.VLRMOV * NVL(VEN.VLRLIQ, 0)");
    sql.Add("                                   / CASE WHEN NVL(VEN.VLRNOT, 0) = 0 THEN 1 ELSE VEN.VLRNOT END * "
            "R.REDITE / 100, 2))), 0)");
    sql.Add("                             FROM TW_IVE_FIS R WHERE R.SESSION_ID = IVE.SESSION_ID");
    sql.Add(
        "                              AND R.CODFIL = IVE.CODFIL AND R.SEQUEN = IVE.SEQUEN AND R.REDITE IS NOT NULL))");
    // A sale with no value or a value of zero divides by 1 instead of failing.
    sql.Add("                        / CASE WHEN NVL(VEN.VLRNOT, 0) = 0 THEN 1 ELSE VEN.VLRNOT END))");
    sql.Add("               ELSE 0 END AS BASSUB");
    sql.Add("          FROM TW_VEN_FIS VEN");
    sql.Add("          JOIN TW_IVE_FIS IVE ON IVE.SESSION_ID = VEN.SESSION_ID AND IVE.CODFIL = VEN.CODFIL "
            "AND IVE.SEQUEN = VEN.SEQUEN");
    sql.Add("          JOIN KV_GRA GRA ON GRA.FILMAT = IVE.FILMAT AND GRA.CODMAT = IVE.CODMAT "
            "AND GRA.CODCOR = IVE.CODCOR AND GRA.CODTAM = IVE.CODTAM");
    sql.Add("         WHERE VEN.SESSION_ID = USERENV('SESSIONID') AND IVE.TIPPRO = '0'");
    sql.Add("           AND NVL(VEN.FLGEST, ' ') <> 'C' AND NVL(VEN.MODNOT, ' ') <> '02'");
    // NVL keeps items without NATFIS, since null NOT LIKE a pattern is not true.
    sql.Add("           AND NVL(IVE.NATFIS, ' ') NOT LIKE '5929%' AND NVL(IVE.NATFIS, ' ') NOT LIKE '6929%'");
    // Without records 54 and 61R only coupons are needed, and without 60D, 60I and 60R only the
    // other sales. Both conditions at once would select nothing, which the ItensDeVenda test of
    // the caller rules out.
    sql.Add("           AND VEN.CODSER = 'CF'", !(Cb_54 || Cb_61r));
    sql.Add("           AND NVL(VEN.CODSER, ' ') <> 'CF'", !(Cb_60d || Cb_60i || Cb_60r));
    sql.Add("       ) X");
    sql.Add(" GROUP BY X.CODFIL, X.DATAOK, X.FILMAT, X.CODMAT, X.CODCOR, X.CODTAM, X.CODIGO, X.UNIDAD, X.PERIPI, "
            "X.PERICM, X.TIPPRO");
    Executa(q);
}

// Adds the products in stock on DataInventario, but dates the rows DataFim. Their substitution
// base is 0, and the ICMS rate is the highest one registered for the branch's state.
void TSintegra::InsereTwFis75Inventario() {
    const std::string data = DataSQL(DataInventario);
    auto custo = [&](int tipo) {
        return "CUSTOMEDIO(SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, " + std::to_string(tipo) + ", " +
               data + ")";
    };
    TDbQuery& q = FDm->oQuery;
    TSqlAdd sql(&q, false);
    sql.Add("INSERT INTO TW_FIS_75 (SESSION_ID, CODFIL, DATAOK, FILMAT, CODMAT, CODCOR, CODTAM, CODIGO, UNIDAD, "
            "PERIPI, PERICM, TIPPRO, BASSUB)");
    sql.Add("SELECT USERENV('SESSIONID'), SAL.CODFIL, " + DataSQL(DataFim) +
            ", GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,");
    sql.Add("       " + kCodigoProduto + ", " + kUnidade + ",");
    sql.Add("       NVL((SELECT IPI.RESIPI FROM TD_IPI IPI WHERE IPI.CODTAB = "
            "PRO.CODIPI), 0),");
    sql.Add("       NVL((SELECT MAX(ICM.RESICM) FROM KV_IUF IUF");
    sql.Add("              JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM");
    sql.Add("             WHERE IUF.FILMAT = GRA.FILMAT AND IUF.CODMAT = GRA.CODMAT AND IUF.ESTADO = :UFLOJA), 0),");
    sql.Add("       TO_CHAR(PRO.TIPPRO), 0");
    sql.Add("  FROM KV_SAL SAL");
    sql.Add("  JOIN KV_GRA GRA ON GRA.FILMAT = SAL.FILMAT AND GRA.CODMAT = SAL.CODMAT AND GRA.CODCOR = SAL.CODCOR "
            "AND GRA.CODTAM = SAL.CODTAM");
    sql.Add("  JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
    sql.Add(" WHERE SAL.CODFIL = :CODFIL AND SAL.CODMUL = 0 AND " + custo(1) + " > 0");
    // Besides a positive result for kind 1, the product needs one for the kind that matches the
    // inventory view: 4 with RgGerencial set, else 2.
    sql.Add("   AND " + custo(RgGerencial != 0 ? 4 : 2) + " > 0");
    sql.SetParam("CODFIL", Filial);
    sql.SetParam("UFLOJA", FUfLoja);
    Executa(q);
}

// Prepares the two opening lines. ORDEM is needed because UNION ALL promises no order, and record
// 10 has to come before record 11.
void TSintegra::MontaQueryDinIni() {
    TSqlAdd sql(&FDm->qrDinINI, false);
    sql.Add("SELECT LINHA FROM (");
    // RPAD and LPAD fill short values and also cut long ones, so each field keeps its width: 2 +
    // 14 + 14 + 35 + 30 + 2 + 10 + 8 + 8 + 3 = 126 characters.
    sql.Add("SELECT 1 AS ORDEM, '10' || RPAD(NVL(FIL.CGCFIL, ' '), 14) || RPAD(NVL(CLI.INSEST, ' '), 14)");
    sql.Add(
        "       || RPAD(NVL(FIL.RAZSOC, ' '), 35) || RPAD(NVL(MUN.NOMCID, ' '), 30) || RPAD(NVL(MUN.SIGEST, ' '), 2)");
    sql.Add("       || LPAD(NVL(TRIM(FIL.FAXFIL), '0'), 10, '0')");
    sql.Add("       || TO_CHAR(" + DataSQL(DataIni) + ", 'YYYYMMDD') || TO_CHAR(" + DataSQL(DataFim) +
            ", 'YYYYMMDD') || '331' AS LINHA");
    sql.Add("  FROM TD_FIL FIL");
    sql.Add("  JOIN KV_MUN MUN ON MUN.CODIGO = FIL.CODCID");
    // Inner joins: without its city or its customer '     0' the branch gets no record 10, while
    // record 11 needs TD_FIL alone.
    sql.Add("  JOIN KV_CLI CLI ON CLI.FILCLI = FIL.CODFIL AND CLI.CODCLI = '     0'");
    sql.Add(" WHERE FIL.CODFIL = :CODFIL");
    sql.Add("UNION ALL");
    sql.Add("SELECT 2 AS ORDEM, '11' || RPAD(NVL(FIL.ENDERE, ' '), 34) || LPAD(NVL(TRIM(FIL.NUMERO), '0'), 5, '0')");
    sql.Add("       || RPAD(NVL(FIL.COMPLE, ' '), 22) || RPAD(NVL(FIL.BAIRRO, ' '), 15)");
    sql.Add("       || LPAD(NVL(TRIM(FIL.CODCEP), '0'), 8, '0') || RPAD(NVL(FIL.RESPON, ' '), 28)");
    sql.Add("       || LPAD(NVL(TRIM(FIL.NUMFON), '0'), 12, '0') AS LINHA");
    sql.Add("  FROM TD_FIL FIL");
    sql.Add(" WHERE FIL.CODFIL = :CODFIL");
    sql.Add(") REGISTROS ORDER BY ORDEM");
    sql.SetParam("CODFIL", Filial);
}

// Joins up to five kinds of line in one statement. Each block gives a sort key made of date,
// printer serial, a digit for the kind and a running number, so a printer's lines of one day stay
// together in the order 60M, 60A, 60I, 60D.
void TSintegra::MontaQueryDin60() {
    TDbQuery& exp = FDm->qrExpFis;
    {
        TSqlAdd sql(&exp, false);
        sql.Add("SELECT COUNT(*) AS QTD FROM KV_FIS WHERE CODSER = 'CF' AND SERATI = 'T' AND EXPORT = 'T'");
    }
    exp.Open();
    const bool exporta = exp.FieldByName("QTD").AsInteger() > 0;
    exp.Close();
    // With no coupon series marked for export the SQL stays empty, so no record 60 is written and
    // no sequence is created.
    if (!exporta)
        return;

    const int kind = TipoBanco();
    // Kept in the field because the sequence must exist until the query has been read;
    // EscreveRegistros removes it then.
    FSequenciaRownum = CriaSequenciaRownum(kind, Conn());
    const std::string numero = "LPAD(" + SqlRownum(kind, FSequenciaRownum) + ", 8, '0')";
    const std::string periodoEcf = PeriodoSQL("ECF.DATOPE");
    const std::string impressoras = "EXISTS (SELECT 1 FROM KV_FIS FIS WHERE FIS.CODSER = 'CF' AND FIS.ORIGEM = 'V' "
                                    "AND FIS.EXPORT = 'T' AND FIS.SUBSER = ECF.NUMECF)";
    // The coupons of the copies with the serial of their reduction; VEN and IVE for 60I, 60D and 60R.
    const std::string cupons =
        "  FROM (SELECT V.*, (SELECT MAX(E.NUMSER) FROM KV_ECF E WHERE E.CODFIL = V.CODFIL AND E.NUMECF = V.NUMECF"
        " AND E.CNT_RO = V.CNT_RO AND E.TOTALI = 'CANC' AND TRUNC(E.DATOPE) = TRUNC(NVL(V.DATFIS, V.DATHOR)))"
        " AS NUMSER FROM TW_VEN_FIS V WHERE V.SESSION_ID = USERENV('SESSIONID') AND V.CODSER = 'CF'"
        " AND NVL(V.FLGEST, ' ') <> 'C' AND EXISTS (SELECT 1 FROM TR_ECF R WHERE R.CODFIL = V.CODFIL"
        " AND R.NUMECF = V.NUMECF AND TRUNC(R.DATOPE) = TRUNC(NVL(V.DATFIS, V.DATHOR)))) VEN"
        "  JOIN TW_IVE_FIS IVE ON IVE.SESSION_ID = USERENV('SESSIONID') AND IVE.CODFIL = VEN.CODFIL"
        " AND IVE.SEQUEN = VEN.SEQUEN"
        "  JOIN KV_GRA GRA ON GRA.FILMAT = IVE.FILMAT AND GRA.CODMAT = IVE.CODMAT AND GRA.CODCOR = IVE.CODCOR"
        " AND GRA.CODTAM = IVE.CODTAM";
    // Unit price rounded to cents, so 10.00 for 3 units gives 3.33. A quantity of zero gives 0
    // instead of a division error.
    const std::string unitario =
        "CASE WHEN NVL(IVE.QTDMOV, 0) = 0 THEN 0 ELSE ROUND(NVL(IVE.VLRMOV, 0) / IVE.QTDMOV, 2) END";

    TSqlAdd sql(&FDm->qrDin60, false);
    sql.Add("SELECT LINHA FROM (");
    // 60M: one line per reduction Z.
    sql.Add("SELECT DATAOK, CODFIL, LINHA, CHAVE || " + numero + " AS ORDEM FROM (");
    sql.Add("SELECT /*+ RULE */ TRUNC(ECF.DATOPE) AS DATAOK, ECF.CODFIL,");
    sql.Add("       '60M' || TO_CHAR(ECF.DATOPE, 'YYYYMMDD') || RPAD(NVL(ECF.NUMSER, ' '), 20)");
    sql.Add("       || RPAD(NVL(DECF.CODORI, ' '), 3) || '2D' || LPAD(NVL(RECF.CUPINI, 1), 6, '0')");
    sql.Add(
        "       || LPAD(NVL(ECF.CNTOPE, 0), 6, '0') || LPAD(ECF.CNT_RZ, 6, '0') || LPAD(NVL(RECF.INTERV, 1), 3, '0')");
    // The reduction's sales are the sum of all its bases plus the totals of the totalisers that do
    // not begin with 0, 1, 2 or A. Multiplying by 100 writes cents without a decimal point.
    sql.Add("       || LPAD(TRUNC(NVL((SELECT SUM(NVL(Z.VLRBAS, 0)) + SUM(CASE WHEN SUBSTR(TRIM(Z.TOTALI), 1, 1)");
    sql.Add("                         NOT IN ('0', '1', '2', 'A') THEN NVL(Z.VLRTOT, 0) ELSE 0 END)");
    sql.Add("                    FROM KV_ECF Z WHERE Z.CODFIL = ECF.CODFIL AND Z.NUMECF = ECF.NUMECF");
    sql.Add("                     AND Z.CNT_RZ = ECF.CNT_RZ), 0) * 100), 16, '0')");
    sql.Add("       || LPAD(ROUND(NVL(ECF.VLR_GT, 0) * 100), 16, '0') || RPAD(' ', 37) AS LINHA,");
    sql.Add("       TO_CHAR(ECF.DATOPE, 'YYYYMMDD') || RPAD(NVL(ECF.NUMSER, ' '), 20) || '0' AS CHAVE");
    sql.Add("  FROM KV_ECF ECF");
    sql.Add("  JOIN TD_ECF DECF ON DECF.FILECF = ECF.CODFIL AND DECF.NUMECF = ECF.NUMECF");
    // A reduction without a row here is still written, with 1 as first coupon and 1 for INTERV.
    sql.Add("  LEFT JOIN TR_ECF RECF ON RECF.CODFIL = ECF.CODFIL AND RECF.NUMECF = ECF.NUMECF AND RECF.CNT_RZ = "
            "ECF.CNT_RZ");
    // The 'CANC' row stands for the whole reduction, which keeps it to one line; the other
    // totalisers enter through the sum above.
    sql.Add(" WHERE ECF.TOTALI = 'CANC' AND ECF.CODFIL = :CODFIL AND " + periodoEcf + " AND " + impressoras);
    sql.Add(" ORDER BY TRUNC(ECF.DATOPE), ECF.NUMSER, ECF.CNT_RZ) M60");
    sql.Add("UNION ALL");
    // 60A: per day, printer and totaliser, without lines of no value.
    const std::string totalizador = "CASE TRIM(ECF.TOTALI) WHEN 'SUBS' THEN 'F' WHEN 'NAOT' THEN 'N' WHEN 'I_NT' "
                                    "THEN 'I' WHEN 'ISEN' THEN 'I' WHEN '0000' THEN 'I' ELSE TRIM(ECF.TOTALI) END";
    // Totalisers that begin with 0, 1 or 2 count by their base, the others by their total.
    const std::string valor = "TRUNC(SUM(CASE WHEN SUBSTR(TRIM(ECF.TOTALI), 1, 1) IN ('0', '1', '2') "
                              "THEN NVL(ECF.VLRBAS, 0) ELSE NVL(ECF.VLRTOT, 0) END) * 100)";
    sql.Add("SELECT DATAOK, CODFIL, LINHA, CHAVE || " + numero + " AS ORDEM FROM (");
    sql.Add("SELECT /*+ RULE */ TRUNC(ECF.DATOPE) AS DATAOK, ECF.CODFIL,");
    sql.Add("       '60A' || TO_CHAR(TRUNC(ECF.DATOPE), 'YYYYMMDD') || RPAD(NVL(ECF.NUMSER, ' '), 20)");
    sql.Add("       || RPAD(NVL(" + totalizador + ", ' '), 4) || LPAD(" + valor +
            ", 12, '0') || RPAD(' ', 79) AS LINHA,");
    sql.Add("       TO_CHAR(TRUNC(ECF.DATOPE), 'YYYYMMDD') || RPAD(NVL(ECF.NUMSER, ' '), 20) || '1' AS CHAVE");
    sql.Add("  FROM KV_ECF ECF");
    sql.Add(" WHERE ECF.CODFIL = :CODFIL AND " + periodoEcf + " AND NVL(ECF.TOTALI, ' ') <> 'ACRE' AND " + impressoras);
    // Groups by the translated name, so 'I_NT' with 10.00 and 'ISEN' with 5.00 become one 'I' line
    // with 000000001500.
    sql.Add(" GROUP BY TRUNC(ECF.DATOPE), ECF.CODFIL, ECF.NUMSER, " + totalizador);
    sql.Add("HAVING " + valor + " > 0");
    sql.Add(" ORDER BY TRUNC(ECF.DATOPE), ECF.NUMSER, " + totalizador + ") A60");
    if (Cb_60i) {
        // 60I: one line per coupon item.
        sql.Add("UNION ALL");
        sql.Add("SELECT DATAOK, CODFIL, LINHA, CHAVE || " + numero + " AS ORDEM FROM (");
        sql.Add("SELECT /*+ RULE */ TRUNC(VEN.DATHOR) AS DATAOK, VEN.CODFIL,");
        sql.Add("       '60I' || TO_CHAR(VEN.DATHOR, 'YYYYMMDD') || RPAD(NVL(VEN.NUMSER, " + std::string(kVinteZeros) +
                "), 20) || '2D'");
        // Keeps the last six of eight digits of the coupon number: '12345' becomes '00012345' and
        // then '012345'.
        sql.Add("       || SUBSTR(LPAD(NVL(VEN.NUMNOT, '0'), 8, '0'), 3, 6) || LPAD(IVE.NUMITE, 3, '0') || " +
                kCodigoProduto);
        // Quantities carry three decimals and prices two: 1.5 units are written as 0000000001500.
        sql.Add("       || LPAD(TRUNC(NVL(IVE.QTDMOV, 0) * 1000), 13, '0') || LPAD(TRUNC(" + unitario +
                " * 100), 13, '0')");
        // For ICMTIP '0' a rate of 7 is written 0700 and one of 18 is written 1800; a rate of zero
        // or null gives I. ICMTIP '3' gives F, and everything else I.
        sql.Add("       || LPAD(TRUNC(NVL(IVE.VLRMOV, 0) * 100), 12, '0') || " + std::string(kSituacao));
        // Value times percentage is already in cents, because dividing by 100 and multiplying by
        // 100 cancel out: 10.00 at 18 gives 180, that is 1.80.
        sql.Add("       || LPAD(CASE WHEN IVE.ICMTIP = '0' THEN TRUNC(NVL(IVE.VLRMOV, 0) * NVL(IVE.TAX001, 0)) "
                "ELSE 0 END, 12, '0')");
        sql.Add("       || RPAD(' ', 16) AS LINHA,");
        sql.Add("       TO_CHAR(VEN.DATHOR, 'YYYYMMDD') || RPAD(NVL(VEN.NUMSER, " + std::string(kVinteZeros) +
                "), 20) || '3' AS CHAVE");
        // Cancelled sales are left out, and so is a coupon whose printer has no TR_ECF row on its
        // day. That day is DATFIS, or DATHOR when DATFIS is null.
        sql.Add(cupons);
        sql.Add(" ORDER BY TRUNC(VEN.DATHOR), VEN.NUMSER, VEN.NUMNOT, IVE.NUMITE) I60");
    }
    if (Cb_60d) {
        // 60D: per day, product, kind and rate.
        sql.Add("UNION ALL");
        sql.Add("SELECT DATAOK, CODFIL, LINHA, CHAVE || " + numero + " AS ORDEM FROM (");
        sql.Add("SELECT /*+ RULE */ TRUNC(VEN.DATHOR) AS DATAOK, VEN.CODFIL,");
        // The serial is not grouped, so MAX picks one when several printers sold the product that
        // day.
        sql.Add("       '60D' || TO_CHAR(TRUNC(VEN.DATHOR), 'YYYYMMDD') || RPAD(MAX(NVL(VEN.NUMSER, " +
                std::string(kVinteZeros) + ")), 20)");
        sql.Add("       || " + kCodigoProduto + " || LPAD(TRUNC(SUM(NVL(IVE.QTDMOV, 0)) * 1000), 13, '0')");
        sql.Add("       || LPAD(TRUNC(SUM(" + unitario + ") * 100), 16, '0')");
        sql.Add("       || LPAD(TRUNC(SUM(NVL(IVE.VLRMOV, 0)) * 100), 16, '0') || " + std::string(kSituacao));
        // Each taxed item counts for at least one cent: 0.03 at 18 gives 0.0054 and is raised to
        // 0.01.
        sql.Add("       || LPAD(TRUNC(SUM(CASE WHEN IVE.ICMTIP = '0' AND IVE.VLRMOV > 0 AND IVE.TAX001 > 0");
        sql.Add("                              THEN GREATEST(IVE.VLRMOV * IVE.TAX001 / 100, 0.01) ELSE 0 END) * 100), "
                "13, '0')");
        sql.Add("       || RPAD(' ', 19) AS LINHA,");
        sql.Add("       TO_CHAR(TRUNC(VEN.DATHOR), 'YYYYMMDD') || RPAD(MAX(NVL(VEN.NUMSER, " +
                std::string(kVinteZeros) + ")), 20) || '4' AS CHAVE");
        sql.Add(cupons);
        sql.Add(" GROUP BY TRUNC(VEN.DATHOR), VEN.CODFIL, GRA.FILMAT, GRA.SEQUEN, IVE.ICMTIP, IVE.TAX001");
        sql.Add(" ORDER BY TRUNC(VEN.DATHOR), MAX(NVL(VEN.NUMSER, " + std::string(kVinteZeros) +
                ")), GRA.FILMAT, GRA.SEQUEN, IVE.ICMTIP, IVE.TAX001) D60");
    }
    if (Cb_60r) {
        // 60R: per month, product, kind and rate, after every daily line.
        sql.Add("UNION ALL");
        // The key starts with nines in place of a date, which sorts these lines after every daily
        // one.
        sql.Add("SELECT DATAOK, CODFIL, LINHA, '99999999' || '000000000000000' || '5' || " + numero +
                " AS ORDEM FROM (");
        // The first day of the month stands for the whole month. The final filter therefore starts
        // at the month of DataIni: in a period from the 10th to the 20th this line is dated the
        // 1st and would otherwise be lost.
        sql.Add("SELECT /*+ RULE */ TRUNC(VEN.DATHOR, 'MM') AS DATAOK, VEN.CODFIL,");
        sql.Add("       '60R' || TO_CHAR(TRUNC(VEN.DATHOR, 'MM'), 'MMYYYY') || " + kCodigoProduto);
        sql.Add("       || LPAD(TRUNC(SUM(NVL(IVE.QTDMOV, 0)) * 1000), 13, '0')");
        sql.Add("       || LPAD(TRUNC(SUM(NVL(IVE.VLRMOV, 0)) * 100), 16, '0')");
        sql.Add("       || LPAD(TRUNC(SUM(NVL(IVE.BASICM, 0)) * 100), 16, '0')");
        // Written out instead of using kSituacao, whose bare IVE.TAX001 is not a grouped
        // expression here.
        sql.Add("       || CASE WHEN IVE.ICMTIP = '0' AND NVL(IVE.TAX001, 0) <> 0 THEN "
                "LPAD(TRUNC(NVL(IVE.TAX001, 0) * 100), 4, '0')");
        sql.Add("               WHEN IVE.ICMTIP = '3' THEN 'F   ' ELSE 'I   ' END");
        sql.Add("       || RPAD(' ', 54) AS LINHA");
        sql.Add(cupons);
        sql.Add(
            " GROUP BY TRUNC(VEN.DATHOR, 'MM'), VEN.CODFIL, GRA.FILMAT, GRA.SEQUEN, IVE.ICMTIP, NVL(IVE.TAX001, 0)");
        sql.Add(" ORDER BY TRUNC(VEN.DATHOR, 'MM'), GRA.FILMAT, GRA.SEQUEN, IVE.ICMTIP, NVL(IVE.TAX001, 0)) R60");
    }
    // A monthly line stays when its month lies in the period's months.
    sql.Add(") LINHAS60 WHERE CODFIL = :CODFIL AND DATAOK >= TRUNC(" + DataSQL(DataIni) + ", 'MM') AND DATAOK < " +
            DataSQL(DataFim) + " + 1");
    // The key is compared as text, which is why the running number is padded with zeros:
    // '00000009' sorts before '00000010', while '9' would come after '10'.
    sql.Add(" ORDER BY ORDEM");
    sql.SetParam("CODFIL", Filial);
}
