/*
 * Builds and runs the SQL for stock balances and cost movements per branch. The two MontaSQL
 * functions return text whose named parameters the caller must bind, while CarregaSaldoSubestoques
 * fills the caller's dataset and returns the matching grid columns and footers, which its grid
 * overload applies. Sub-stocks become numbered columns (QTD1, RES1, SLD1 and so on) by their
 * position in a list, so statement, column definitions and footers must follow the same order.
 * ObtemSaldoLote and ObtemSaldoKit each read a single balance; the kit form can reuse a query kept
 * by its caller.
 */
#include "sales/foundation/KVUPosicaoEstoque.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"

namespace {

// The four columns that identify one stock item, in the order in which the database functions
// below receive them. They carry the alias BAS, so a statement using them must give its item
// subquery that name.
const char* const Celula = "BAS.FILMAT, BAS.CODMAT, BAS.CODCOR, BAS.CODTAM";

// Every line, the last one included, ends in CR LF, so the pieces need no blank at their ends to
// stay apart.
std::string Juntas(const std::vector<std::string>& pLinhas) {
    std::string s;
    for (const std::string& l : pLinhas)
        s += l + "\r\n";
    return s;
}

// Rebuilds the position from TR_MOV: the inner query finds, per branch, item and sub-stock, the
// moment of the last movement up to the position date, and the outer one joins that movement again
// to read its balance.
std::string PosicaoPorMovimentos(const std::vector<int>& pSubestoques) {
    // Balance after a movement: the previous balance corrected by the movement's own quantities.
    // SALANT 10, QTDVEN 3, QTDCOM 5 and VENFIS 1 give 11. A NULL part counts as 0, so an item
    // without movements gives 0 instead of NULL.
    const std::string b = "(COALESCE(MOV.SALANT,0) - COALESCE(MOV.QTDVEN,0) + COALESCE(MOV.QTDCOM,0) + "
                          "COALESCE(MOV.QTDOUT,0) - COALESCE(MOV.VENFIS,0))";
    std::vector<std::string> l;
    l.push_back("SELECT BAS.REFPRO, BAS.CODFIL,");
    // One group of three columns per sub-stock: the list {0, 3} makes QTD1 from CODMUL 0 and QTD2
    // from CODMUL 3. No reservation is read from the movements, so RES is 0.00 and SLD equals QTD.
    // The CASE has no ELSE, so a sub-stock without a row gives NULL.
    for (size_t i = 0; i < pSubestoques.size(); ++i) {
        const std::string n = IntToStr(static_cast<int64_t>(i + 1));
        const std::string soma = "SUM(CASE WHEN BAS.CODMUL = " + IntToStr(pSubestoques[i]) + " THEN " + b + " END)";
        l.push_back("       " + soma + " AS QTD" + n + ", 0.00 AS RES" + n + ", " + soma + " AS SLD" + n + ",");
    }
    l.push_back("       MAX(ICO.CUSREP) AS VLRREP,");
    // Unit value of the item that the movement points to. A quantity of 0 or NULL divides by 1,
    // which avoids a division by zero and yields the whole value.
    l.push_back("       MAX(ICO.VLRMOV / CASE WHEN COALESCE(ICO.QTDMOV,0) = 0 THEN 1 ELSE ICO.QTDMOV END) AS VLRUNI,");
    l.push_back("       MAX(FRE.CUSFRE) AS VLRFRE,");
    // The totals take the balance over the sub-stocks found, including those not in the list,
    // times the highest cost in the group.
    l.push_back("       SUM(" + b + ") * MAX(ICO.CUSREP) AS TOTREP,");
    l.push_back("       SUM(" + b +
                ") * MAX(ICO.VLRMOV / CASE WHEN COALESCE(ICO.QTDMOV,0) = 0 THEN 1 ELSE ICO.QTDMOV END) "
                "AS TOTCOM,");
    l.push_back("       SUM(" + b + ") * MAX(FRE.CUSFRE) AS TOTFRE,");
    // PedidoPendente takes no sub-stock, so it is asked on the rows of sub-stock 0 alone, and MAX
    // carries the figure through the grouping without adding it up.
    l.push_back("       MAX(CASE WHEN BAS.CODMUL = 0 THEN PedidoPendente(BAS.CODFIL, " + std::string(Celula) +
                ") END) AS QTDPED,");
    l.push_back("       MAX(SaldoEmTransito(" + std::string(Celula) + ", BAS.CODMUL, BAS.CODFIL)) AS EM_TRANSITO,");
    l.push_back("       MAX(SaldoVinculoFuturo(BAS.CODFIL, NULL, " + std::string(Celula) +
                ", BAS.CODMUL)) AS NF_PENDENTE,");
    // The five cost kinds differ in the number passed to CustoMedio and repeated in the column
    // name.
    for (int k = 1; k <= 5; ++k)
        l.push_back("       CustoMedio(BAS.CODFIL, " + std::string(Celula) + ", " + IntToStr(k) +
                    ", :DATPOS) AS CUSTOMEDIO" + IntToStr(k) + ",");
    l.push_back("       " + std::string(Celula));
    // The cross join gives each item of the reference a row in each active branch, moved there or
    // not. An item without movements falls into sub-stock 0 with an empty date.
    l.push_back("  FROM (SELECT FIL.CODFIL, GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,");
    l.push_back("               COALESCE(MOV.CODMUL,0) AS CODMUL, MAX(MOV.DATMOV) AS DATMOV");
    l.push_back("          FROM KV_GRA GRA");
    l.push_back("         CROSS JOIN TD_FIL FIL");
    l.push_back("          LEFT OUTER JOIN TR_MOV MOV ON MOV.CODFIL = FIL.CODFIL AND MOV.FILMAT = GRA.FILMAT");
    l.push_back("               AND MOV.CODMAT = GRA.CODMAT AND MOV.CODCOR = GRA.CODCOR AND MOV.CODTAM = GRA.CODTAM");
    // Takes in the whole position day: a movement at 23:59 of that day is below the next midnight.
    // The test belongs to the ON clause, because in the WHERE it would remove the items that have
    // no movement.
    l.push_back("               AND MOV.DATMOV < TRUNC(CAST(:DATPOS AS DATE)) + 1");
    l.push_back("         WHERE GRA.REFPRO = :REFPRO AND FIL.FILATI = 'T'");
    l.push_back("         GROUP BY FIL.CODFIL, GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,");
    l.push_back("                  COALESCE(MOV.CODMUL,0)) BAS");
    l.push_back("  LEFT OUTER JOIN TD_MUL MUL ON MUL.CODTAB = BAS.CODMUL");
    // Joins back on the date found by the inner query. With an empty date nothing matches, and the
    // balance expression gives 0.
    l.push_back("  LEFT OUTER JOIN TR_MOV MOV ON MOV.CODFIL = BAS.CODFIL AND MOV.FILMAT = BAS.FILMAT");
    l.push_back("       AND MOV.CODMAT = BAS.CODMAT AND MOV.CODCOR = BAS.CODCOR AND MOV.CODTAM = BAS.CODTAM");
    l.push_back("       AND MOV.DATMOV = BAS.DATMOV AND COALESCE(MOV.CODMUL,0) = BAS.CODMUL");
    // KV_ICO is joined twice through separate keys of the movement: ICO supplies the purchase
    // values and FRE the freight cost.
    l.push_back("  LEFT OUTER JOIN KV_ICO ICO ON ICO.CODFIL = MOV.FILICO AND ICO.SEQUEN = MOV.SEQICO AND "
                "ICO.NUMITE = MOV.NUMICO");
    l.push_back("  LEFT OUTER JOIN KV_ICO FRE ON FRE.CODFIL = MOV.FILFRE AND FRE.SEQUEN = MOV.SEQFRE AND "
                "FRE.NUMITE = MOV.NUMFRE");
    l.push_back(" GROUP BY BAS.CODFIL, BAS.REFPRO, " + std::string(Celula));
    l.push_back(" ORDER BY BAS.CODFIL");
    return Juntas(l);
}

// Reads the position from the balance table KV_SAL, using the same column names as
// PosicaoPorMovimentos so that either statement can feed the same consumer. :DATPOS affects the
// kit balance and the average costs; QTDEST is taken as it stands in the table.
std::string PosicaoPorSaldos(const std::vector<int>& pSubestoques, bool pKit) {
    const std::string q =
        pKit ? "SALDOKIT(:DATPOS, " + std::string(Celula) + ", BAS.CODFIL, SAL.CODMUL)" : std::string("SAL.QTDEST");
    std::vector<std::string> l;
    l.push_back("SELECT BAS.REFPRO, BAS.CODFIL,");
    l.push_back("       MAX(SAL.PRECMP) AS VLRUNI, MAX(SAL.REPCMP) AS VLRREP, MAX(SAL.FRECMP) AS VLRFRE,");
    for (size_t i = 0; i < pSubestoques.size(); ++i) {
        const std::string n = IntToStr(static_cast<int64_t>(i + 1));
        // Opens a CASE that each use below must close with its own END. The real balance treats
        // NULL as 0, so quantity 10 without a reservation gives 10, not NULL.
        const std::string se = "CASE WHEN SAL.CODMUL = " + IntToStr(pSubestoques[i]) + " THEN ";
        l.push_back("       SUM(" + se + q + " END) AS QTD" + n + ", SUM(" + se + "SAL.RESERV END) AS RES" + n +
                    ", SUM(" + se + "COALESCE(" + q + ",0) - COALESCE(SAL.RESERV,0) END) AS SLD" + n + ",");
    }
    // Multiplied row by row before summing, so each sub-stock is valued at its own price. Two rows
    // of 2 at 5 and 3 at 4 give 22.
    l.push_back("       SUM(COALESCE(SAL.QTDEST,0) * COALESCE(SAL.PRECMP,0)) AS TOTCOM,");
    l.push_back("       SUM(COALESCE(SAL.QTDEST,0) * COALESCE(SAL.REPCMP,0)) AS TOTREP,");
    l.push_back("       SUM(COALESCE(SAL.QTDEST,0) * COALESCE(SAL.FRECMP,0)) AS TOTFRE,");
    // These columns are part of the GROUP BY, so MAX merely returns their single value.
    l.push_back("       MAX(BAS.FILMAT) AS FILMAT, MAX(BAS.CODMAT) AS CODMAT, MAX(BAS.CODCOR) AS CODCOR,");
    l.push_back("       MAX(BAS.CODTAM) AS CODTAM,");
    l.push_back("       MAX(SaldoEmTransito(" + std::string(Celula) + ", SAL.CODMUL, BAS.CODFIL)) AS EM_TRANSITO,");
    l.push_back("       MAX(SaldoVinculoFuturo(BAS.CODFIL, NULL, " + std::string(Celula) +
                ", SAL.CODMUL)) AS NF_PENDENTE,");
    for (int k = 1; k <= 5; ++k)
        l.push_back("       COALESCE(CustoMedio(BAS.CODFIL, " + std::string(Celula) + ", " + IntToStr(k) +
                    ", :DATPOS),0) AS CUSTOMEDIO" + IntToStr(k) + ",");
    // Last column of the list, hence no comma; a column added after it needs one here.
    l.push_back("       COALESCE(PedidoPendente(BAS.CODFIL, " + std::string(Celula) + "),0) AS QTDPED");
    l.push_back("  FROM (SELECT FIL.CODFIL, GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM");
    l.push_back("          FROM KV_GRA GRA");
    l.push_back("         CROSS JOIN TD_FIL FIL");
    l.push_back("         WHERE GRA.REFPRO = :REFPRO AND FIL.FILATI = 'T') BAS");
    // A left join keeps branches in which the item has no balance row; their stock columns stay
    // NULL.
    l.push_back("  LEFT OUTER JOIN KV_SAL SAL ON SAL.CODFIL = BAS.CODFIL AND SAL.FILMAT = BAS.FILMAT");
    l.push_back("       AND SAL.CODMAT = BAS.CODMAT AND SAL.CODCOR = BAS.CODCOR AND SAL.CODTAM = BAS.CODTAM");
    l.push_back("  LEFT OUTER JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL");
    l.push_back("  LEFT OUTER JOIN TV_VAR VAR ON VAR.FILMAT = BAS.FILMAT AND VAR.CODMAT = BAS.CODMAT");
    l.push_back("       AND VAR.CODCOR = BAS.CODCOR AND VAR.CODTAM = BAS.CODTAM");
    l.push_back(" GROUP BY BAS.CODFIL, BAS.REFPRO, " + std::string(Celula));
    l.push_back(" ORDER BY BAS.CODFIL");
    return Juntas(l);
}

// The position in the list, counted from 1, is the number in the column names; Codigo is what the
// SQL compares with CODMUL.
struct TSubestoque {
    int Codigo;
    std::string Descricao;
};

} // namespace

// Chooses the source by the server's date, not the workstation's. With a limit of the 10th, the
// server at 18:00 on the 10th still gives the balance statement, since both times are cut off, and
// from the 11th on the movements are used. pKit matters for the balance statement alone.
std::string MontaSQLPosicaoEstoque(TDbConnection& pConexao, const std::string& /*pReferencia*/,
                                   const std::vector<int>& pSubestoques, bool pKit, TDateTime /*pDataPosicao*/,
                                   TDateTime pDataLimite) {
    // The reference and the position date are the parameters :REFPRO and :DATPOS of the statement.
    if (DateOf(ObtemDataHoraServidor(pConexao)).Val > DateOf(pDataLimite).Val)
        return PosicaoPorMovimentos(pSubestoques);
    return PosicaoPorSaldos(pSubestoques, pKit);
}

// Builds the cost movement list of a branch: an opening balance row per item followed by the
// movements of the period. The caller binds :CODFIL, :DATINI and :DATFIM, and with pUmProduto also
// the four item keys. Other databases than Oracle and PostgreSQL get an empty text, which must be
// checked before it is opened.
std::string MontaSQLMovimentacaoCusto(bool pAgrupado, bool pUmProduto) {
    const uint8_t tipo = vendalo::GetTipoBancoSQL();
    if (tipo != vendalo::tbOracle && tipo != vendalo::tbPostgreSQL)
        return {};
    const bool pg = tipo == vendalo::tbPostgreSQL;
    // the start day at 00:00:00 and the end day at 23:59:59, the days before and after them
    const std::string inicio = pg ? "CAST(:DATINI AS DATE)" : "TRUNC(:DATINI)";
    // 86399 seconds is one day less a second, so the end day counts up to 23:59:59.
    const std::string fim =
        pg ? "(CAST(:DATFIM AS DATE) + INTERVAL '86399 seconds')" : "(TRUNC(:DATFIM) + 86399/86400)";
    const std::string vespera = pg ? "(CAST(:DATINI AS DATE) - INTERVAL '1 day')" : "(TRUNC(:DATINI) - 1)";
    const std::string seguinte = pg ? "(CAST(:DATFIM AS DATE) + INTERVAL '1 day')" : "(TRUNC(:DATFIM) + 1)";
    // Needs the alias SAL in the query around it. As used below, kind 1 supplies the quantity
    // balance, kind 5 the GER value and kind 3 the FIS value.
    auto customedio = [&](int pTipo, const std::string& pData) {
        return "CUSTOMEDIO(SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, " + IntToStr(pTipo) + ", " +
               pData + ")";
    };
    const std::string celula = "CM.FILMAT = :FILMAT AND CM.CODMAT = :CODMAT AND CM.CODCOR = :CODCOR AND "
                               "CM.CODTAM = :CODTAM";
    std::vector<std::string> l;
    // 1.
    l.push_back("SELECT IPR.DEPART, IPR.CLASS1, IPR.CLASS2, IPR.CLASS3, IPR.CLASS4,");
    l.push_back("       INITCAP(CM.NATURE) AS NATURE, CM.DOCUME, CM.QTDMOV, CM.TIPMOV, CM.CODFIL,");
    l.push_back("       CM.FILMAT, CM.CODMAT, CM.CODCOR, CM.CODTAM, CM.DATMOV, CM.ORD_CM, CM.VLRMOV,");
    // The opening row, marked 'S', gets no date here although its DATMOV is filled for sorting.
    l.push_back(std::string("       CASE WHEN CM.TIPMOV <> 'S' THEN ") +
                (pg ? "CAST(CM.DATMOV AS DATE)" : "TRUNC(CM.DATMOV)") + " END AS DATA,");
    l.push_back("       CM.SAL_CM AS SALDO, CM.GER_FINANC, CM.FIS_FINANC, CM.GER_CUSTO, CM.FIS_CUSTO,");
    // Unit costs and averages fall back to 0 when the divisor is 0. A GER_FINANC of 200 over a
    // balance of 50 gives a GER_MEDIO of 4.
    l.push_back("       CASE WHEN CM.QTDMOV = 0 THEN 0 ELSE CM.GER_CUSTO / CM.QTDMOV END AS GER_CUSTO_UNI,");
    l.push_back("       CASE WHEN CM.QTDMOV = 0 THEN 0 ELSE CM.FIS_CUSTO / CM.QTDMOV END AS FIS_CUSTO_UNI,");
    l.push_back("       CASE WHEN CM.SAL_CM = 0 THEN 0 ELSE CM.GER_FINANC / CM.SAL_CM END AS GER_MEDIO,");
    l.push_back("       CASE WHEN CM.SAL_CM = 0 THEN 0 ELSE CM.FIS_FINANC / CM.SAL_CM END AS FIS_MEDIO");
    // 2.
    l.push_back("  FROM (SELECT CAST('SALDO ANTERIOR' AS VARCHAR(60)) AS NATURE, CAST(NULL AS VARCHAR(30)) AS DOCUME,");
    // UNION ALL matches columns by position, so this list and that of the movements must keep the
    // same order. The casts give the NULL and text constants a definite type to match the other
    // half.
    l.push_back(
        "               0.00 AS QTDMOV, CAST('S' AS VARCHAR(2)) AS TIPMOV, SAL.CODFIL, SAL.FILMAT, SAL.CODMAT,");
    l.push_back("               SAL.CODCOR, SAL.CODTAM, " + inicio + " AS DATMOV, 0 AS ORD_CM,");
    // The opening figures are those of the day before the period, while the row itself is dated at
    // its start.
    l.push_back("               CAST(NULL AS NUMERIC) AS VLRMOV, " + customedio(1, vespera) + " AS SAL_CM,");
    l.push_back("               " + customedio(5, vespera) + " AS GER_FINANC,");
    l.push_back("               " + customedio(3, vespera) + " AS FIS_FINANC,");
    l.push_back("               0.00 AS GER_CUSTO, 0.00 AS FIS_CUSTO, CAST(NULL AS VARCHAR(5)) AS CODSER,");
    l.push_back("               " + inicio + " AS DATFIS");
    l.push_back("          FROM KV_SAL SAL");
    // Restricting the rows to sub-stock 0 and grouping by item gives one opening row for each.
    l.push_back("         WHERE SAL.CODMUL = 0 AND SAL.CODFIL = :CODFIL");
    if (pUmProduto)
        l.push_back("           AND SAL.FILMAT = :FILMAT AND SAL.CODMAT = :CODMAT AND SAL.CODCOR = :CODCOR "
                    "AND SAL.CODTAM = :CODTAM");
    l.push_back("           AND " + customedio(1, inicio) + " > 0");
    l.push_back("         GROUP BY SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM");
    // 3.
    l.push_back("        UNION ALL");
    l.push_back("        SELECT MOV.NATURE, MOV.DOCUME, MOV.QTDMOV, MOV.TIPMOV, MOV.CODFIL, MOV.FILMAT, MOV.CODMAT,");
    l.push_back(
        "               MOV.CODCOR, MOV.CODTAM, MOV.DATMOV, MOV.ORD_CM, MOV.VLRMOV, MOV.SAL_CM, MOV.GER_FINANC,");
    l.push_back("               MOV.FIS_FINANC, MOV.GER_CUSTO, MOV.FIS_CUSTO, MOV.CODSER, MOV.DATFIS");
    // The grouped view is filtered by its own DATINI and DATFIM columns, the detailed one by the
    // dates of the single movement.
    l.push_back(std::string("          FROM ") + (pAgrupado ? "TV_CUSMEDGRU" : "TV_CUSMED") + " MOV");
    l.push_back("         WHERE MOV.CODFIL = :CODFIL");
    // 5.
    if (pAgrupado) {
        // A group counts if its whole span lies inside the period; one that starts before or ends
        // after it is left out.
        l.push_back("           AND MOV.DATINI >= " + inicio + " AND MOV.DATFIM <= " + fim);
    } else {
        // Coarse limit of one day to either side, refined by the next condition. It leaves room
        // for series CF and TK, which are judged by DATFIS: for a period of the 5th alone, a CF
        // movement made at 22:00 on the 4th with DATFIS on the 5th is kept.
        l.push_back("           AND MOV.DATMOV BETWEEN " + vespera + " AND " + seguinte);
        l.push_back("           AND ((MOV.CODSER IN ('CF', 'TK') AND MOV.DATFIS BETWEEN " + inicio + " AND " + fim +
                    ")");
        // COALESCE matters here: with a NULL series NOT IN would give neither true nor false, and
        // the movement would vanish from the list.
        l.push_back("                OR (COALESCE(MOV.CODSER, ' ') NOT IN ('CF', 'TK') AND MOV.DATMOV BETWEEN " +
                    inicio + " AND " + fim + "))");
    }
    l.push_back("       ) CM");
    l.push_back("  LEFT JOIN TV_IPR IPR ON IPR.FILMAT = CM.FILMAT AND IPR.CODMAT = CM.CODMAT");
    l.push_back("       AND IPR.CODCOR = CM.CODCOR AND IPR.CODTAM = CM.CODTAM");
    // 4.
    if (pUmProduto) {
        // Repeats the item filter outside the union, because the movement half does not have it.
        l.push_back(" WHERE CM.CODFIL = :CODFIL AND " + celula);
    } else {
        // Without a chosen product, the list is limited to items with a sale quantity in this
        // branch within the period. A sale movement without a date is treated as happening now.
        l.push_back(" WHERE EXISTS (SELECT 1 FROM TR_MOV VEN");
        l.push_back("                WHERE VEN.CODFIL = :CODFIL AND VEN.FILMAT = CM.FILMAT AND VEN.CODMAT = CM.CODMAT");
        l.push_back("                  AND VEN.CODCOR = CM.CODCOR AND VEN.CODTAM = CM.CODTAM");
        l.push_back("                  AND COALESCE(VEN.QTDVEN, 0) <> 0");
        l.push_back("                  AND COALESCE(VEN.DATMOV, AGORA()) BETWEEN " + inicio + " AND " + fim + ")");
    }
    // 6.
    const std::string dia = pg ? "CAST(CM.DATMOV AS DATE)" : "TRUNC(CM.DATMOV)";
    // Grouped output runs item by item, detailed output day by day. ORD_CM goes through ABS, so
    // its sign does not affect the order, and the opening row's 0 is the lowest value it can take.
    if (pAgrupado)
        l.push_back(" ORDER BY CM.FILMAT, CM.CODMAT, CM.CODCOR, CM.CODTAM, ABS(CM.ORD_CM), " + dia);
    else
        l.push_back(" ORDER BY " + dia + ", ABS(CM.ORD_CM), CM.DATMOV");
    return Juntas(l);
}

// Finds items by the typed text, opens pQuery with their balances and returns grid columns and
// footers. A standard exception is shown to the user and not passed on; the result then holds
// whatever was filled before it, so columns without footers are possible.
TSaldoSubestoques CarregaSaldoSubestoques(TDbConnection& pConexao, TDbDataSet& pQuery, const std::string& pTexto) {
    TSaldoSubestoques r;
    try {
        std::vector<TSubestoque> ativos;
        {
            TDbQuery mul(&pConexao);
            mul.SQL().Add("SELECT CODTAB, DESMUL, MULATI FROM TD_MUL ORDER BY CODTAB");
            mul.Open();
            // Inactive sub-stocks are dropped here. The order by CODTAB fixes the numbering:
            // active codes 0, 2 and 5 become columns 1, 2 and 3.
            for (mul.First(); !mul.Eof(); mul.Next())
                if (mul.FieldByName("MULATI").AsString() == "T")
                    ativos.push_back({mul.FieldByName("CODTAB").AsInteger(), mul.FieldByName("DESMUL").AsString()});
        }
        bool kit = false;
        {
            // One kit item under this reference is enough to make the whole statement use
            // SaldoKit. COUNT returns a row in any case, so no empty check is needed.
            TDbQuery k(&pConexao);
            k.SQL().Add("SELECT COUNT(*) AS QTD FROM KV_KIT KIT");
            k.SQL().Add("  JOIN KV_GRA GRA ON GRA.FILMAT = KIT.FILMAT AND GRA.CODMAT = KIT.CODMAT");
            k.SQL().Add("   AND GRA.CODCOR = KIT.CODCOR AND GRA.CODTAM = KIT.CODTAM");
            k.SQL().Add(" WHERE GRA.REFPRO = :TEXTO");
            k.ParamByName("TEXTO").SetAsString(pTexto);
            k.Open();
            kit = k.FieldByName("QTD").AsInteger() > 0;
        }

        const std::string celula = Celula;
        std::vector<std::string> l;
        l.push_back("SELECT BAS.REFPRO, BAS.CODFIL,");
        for (size_t i = 0; i < ativos.size(); ++i) {
            const std::string n = IntToStr(static_cast<int64_t>(i + 1));
            const std::string m = IntToStr(ativos[i].Codigo);
            const std::string se = "CASE WHEN SAL.CODMUL = " + m + " THEN ";
            if (kit) {
                // The kit balance is taken as of now and cut to whole units: 3.7 gives 3, since
                // part of a kit is not a unit of stock.
                const std::string qtd = "COALESCE(TRUNC(SALDOKIT(AGORA(), " + celula + ", BAS.CODFIL, SAL.CODMUL)),0)";
                l.push_back("       SUM(" + se + qtd + " END) AS QTD" + n + ", SUM(" + se + "SAL.RESERV END) AS RES" +
                            n + ", SUM(" + se + qtd + " - COALESCE(SAL.RESERV,0) END) AS SLD" + n + ",");
            } else {
                l.push_back("       SUM(" + se + "SAL.QTDEST END) AS QTD" + n + ", SUM(" + se +
                            "SAL.RESERV END) AS RES" + n + ", SUM(" + se +
                            "COALESCE(SAL.QTDEST,0) - COALESCE(SAL.RESERV,0) END) AS SLD" + n + ",");
            }
            // Stands outside any aggregate and uses BAS.LOCALI, which is why that column appears
            // in the GROUP BY.
            l.push_back("       CAST(BuscaLocalizacao(" + celula + ", BAS.CODFIL, " + m +
                        ", BAS.LOCALI) AS VARCHAR(40)) AS LOC" + n + ",");
        }
        l.push_back("       MAX(CASE WHEN SAL.CODMUL = 0 THEN PedidoPendente(BAS.CODFIL, " + celula +
                    ") END) AS QTDPED,");
        l.push_back("       MIN(MUL.DESMUL) AS DESMUL,");
        l.push_back("       MIN(BAS.FILMAT) AS FILMAT, MIN(BAS.CODMAT) AS CODMAT, MIN(BAS.CODCOR) AS CODCOR,");
        l.push_back("       MIN(BAS.CODTAM) AS CODTAM");
        // Shared start of the three searches. It ends before the WHERE so that each of them can
        // add its own join.
        const std::string base = "SELECT FIL.CODFIL, GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, "
                                 "CAST(NULL AS VARCHAR(40)) AS LOCALI FROM KV_GRA GRA CROSS JOIN TD_FIL FIL";
        // The text is tried as a reference, then as the base reference in KV_PRO, then as a code
        // in KV_EAN. The three share the parameter :TEXTO and return the same columns.
        l.push_back("  FROM (" + base + " WHERE FIL.FILATI = 'T' AND GRA.REFPRO = :TEXTO");
        l.push_back("        UNION ALL");
        l.push_back("        " + base + " JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
        l.push_back("         WHERE FIL.FILATI = 'T' AND PRO.REFBAS = :TEXTO");
        l.push_back("        UNION ALL");
        l.push_back("        " + base + " JOIN KV_EAN EAN ON EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT");
        l.push_back("               AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM");
        l.push_back("         WHERE FIL.FILATI = 'T' AND EAN.CODEAN = :TEXTO) BAS");
        l.push_back("  LEFT OUTER JOIN KV_SAL SAL ON SAL.CODFIL = BAS.CODFIL AND SAL.FILMAT = BAS.FILMAT");
        l.push_back("       AND SAL.CODMAT = BAS.CODMAT AND SAL.CODCOR = BAS.CODCOR AND SAL.CODTAM = BAS.CODTAM");
        l.push_back("  LEFT OUTER JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL");
        l.push_back(" GROUP BY BAS.CODFIL, " + celula + ", BAS.REFPRO, BAS.LOCALI");
        l.push_back(" ORDER BY BAS.CODFIL");

        // Each entry has five parts separated by tabs, from the field name to the group title, and
        // empty parts keep their tab. The field names must equal the aliases in the statement
        // above.
        r.Colunas.Add("CODFIL\t3\t Filial \t\t");
        for (size_t i = 0; i < ativos.size(); ++i) {
            const std::string n = IntToStr(static_cast<int64_t>(i + 1));
            const std::string& grupo = ativos[i].Descricao;
            r.Colunas.Add("QTD" + n + "\t10\tSaldo\tF\t" + grupo);
            r.Colunas.Add("RES" + n + "\t10\tReserva~Atual\tF\t" + grupo);
            r.Colunas.Add("SLD" + n + "\t10\tSaldo~Real\tF\t" + grupo);
            r.Colunas.Add("LOC" + n + "\t30\tLocalizações\tF\t" + grupo);
        }
        r.Colunas.Add("QTDPED\t10\tPedido~Pendente\t\t");
        r.Colunas.Add("DESMUL\t30\tEstoque\t\t");

        // The dataset is closed before its text changes and opened once the parameter is set.
        pQuery.Close();
        pQuery.SQL().SetText(Juntas(l));
        pQuery.ParamByName("TEXTO").SetAsString(pTexto);
        pQuery.Open();

        // Names of the totalled fields, with somas parallel to it by index. Two sub-stocks give
        // seven entries: QTD1, RES1, SLD1, QTD2, RES2, SLD2 and QTDPED. The LOC columns hold text
        // and stay out.
        std::vector<std::string> somadas;
        for (size_t i = 0; i < ativos.size(); ++i)
            for (const char* c : {"QTD", "RES", "SLD"})
                somadas.push_back(c + IntToStr(static_cast<int64_t>(i + 1)));
        somadas.push_back("QTDPED");
        for (const std::string& c : somadas)
            if (TField* f = pQuery.FindField(c))
                DefineFormatoCampo(*f, 7, 4, true, 0);

        std::vector<double> somas(somadas.size(), 0.0);
        // Keeps bound controls from following the cursor through the totalling loop; the return to
        // the first row comes before they are enabled again.
        pQuery.DisableControls();
        for (pQuery.First(); !pQuery.Eof(); pQuery.Next())
            for (size_t i = 0; i < somadas.size(); ++i)
                somas[i] += pQuery.FieldByName(somadas[i]).AsFloat();
        pQuery.First();
        pQuery.EnableControls();
        for (size_t i = 0; i < somadas.size(); ++i)
            r.Rodapes[somadas[i]] = FloatToStrF(somas[i], ffNumber, 10, 4);
    } catch (const std::exception& e) {
        // The error may have come before DisableControls, and an enable without its disable would
        // upset the pairing.
        if (pQuery.ControlsDisabled())
            pQuery.EnableControls();
        ExibeMensagem(std::string("Ocorreu um erro ao buscar Saldo de Estoque") + "\n\r" + e.what(), "Erro",
                      TTipoMensagem::Erro);
    }
    return r;
}

// Loads the data, then rebuilds the grid's column list from scratch, so columns of an earlier
// search with other sub-stocks do not remain. The footers follow once the columns are applied.
void CarregaSaldoSubestoques(TDbConnection& pConexao, TDbDataSet& pQuery, TDbGrid& pGrade, const std::string& pTexto) {
    const TSaldoSubestoques saldo = CarregaSaldoSubestoques(pConexao, pQuery, pTexto);
    pGrade.SetDataSet(&pQuery);
    pGrade.Selected().Clear();
    pGrade.Selected().AddStrings(saldo.Colunas);
    pGrade.ApplySelected();
    for (const auto& [campo, texto] : saldo.Rodapes)
        pGrade.SetFooterValue(campo, texto);
}

// A lot without a row in this branch and sub-stock has balance 0. Reservations are not subtracted
// here.
double ObtemSaldoLote(TDbConnection& pConexao, const std::string& pFilial, const std::string& pFilialLote,
                      const std::string& pSequenciaLote, int pSubestoque) {
    TDbQuery q(&pConexao);
    q.SQL().Add("SELECT QTDEST FROM TV_SLT");
    q.SQL().Add(" WHERE CODFIL = :CODFIL AND FILLOT = :FILLOT AND SEQLOT = :SEQLOT AND CODMUL = :CODMUL");
    q.ParamByName("CODFIL").SetAsString(pFilial);
    q.ParamByName("FILLOT").SetAsString(pFilialLote);
    q.ParamByName("SEQLOT").SetAsString(pSequenciaLote);
    q.ParamByName("CODMUL").SetAsInteger(pSubestoque);
    q.Open();
    return q.IsEmpty() ? 0 : q.FieldByName("QTDEST").AsFloat();
}

namespace {

// The lines of the balance statement: of the lot's balance with pLote, with the DAV's own reservation with pReserva.
std::vector<std::string> MontaLinhasSaldoKit(bool pLote, bool pReserva) {
    std::vector<std::string> l;
    // The outer SELECT has no FROM and wraps the lookup as a single value, so it yields one row
    // even if the item has no balance, and COALESCE makes that 0. An item present in KV_KIT gets
    // its balance from SaldoKit, any other from SALREA.
    l.emplace_back("SELECT COALESCE((SELECT CASE WHEN EXISTS (SELECT 1 FROM KV_KIT KIT");
    l.emplace_back("  JOIN KV_GRA GRA ON GRA.FILMAT = KIT.FILMAT AND GRA.CODMAT = KIT.CODMAT");
    l.emplace_back("   AND GRA.CODCOR = KIT.CODCOR AND GRA.CODTAM = KIT.CODTAM");
    l.emplace_back(
        " WHERE KIT.FILMAT = :FILMAT AND KIT.CODMAT = :CODMAT AND KIT.CODCOR = :CODCOR AND KIT.CODTAM = :CODTAM)");
    l.emplace_back(
        "  THEN SaldoKit(TRUNC(AGORA()), SLE.FILMAT, SLE.CODMAT, SLE.CODCOR, SLE.TAMORI, SLE.CODFIL, SLE.CODMUL)");
    l.emplace_back("  ELSE SLE.SALREA END");
    l.emplace_back(std::string("  FROM ") + (pLote ? "TV_SLE_EXT" : "TV_SLE") + " SLE");
    l.emplace_back(
        " WHERE SLE.CODFIL = :CODFIL AND SLE.FILMAT = :FILMAT AND SLE.CODMAT = :CODMAT AND SLE.CODCOR = :CODCOR");
    l.emplace_back("   AND SLE.TAMORI = :CODTAM AND SLE.CODMUL = :CODMUL");
    if (pLote)
        l.emplace_back("   AND SLE.CODLOT = :CODLOT");
    // The lookup serves as a single value, and more than one row would be an error.
    l.emplace_back(" LIMIT 1), 0) AS SALDO");
    // Sums the order's items marked 'R' that are reserved in the stock branch. The order's branch
    // is :FILPED and the stock branch :CODFIL; the two may differ.
    if (pReserva) {
        l.emplace_back(", (SELECT COALESCE(SUM(QTDITE),0) FROM KV_IOR");
        l.emplace_back(" WHERE CODFIL = :FILPED AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
        l.emplace_back("   AND FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM");
        l.emplace_back("   AND FLGEST = 'R' AND FILRES = :CODFIL) AS RESERVA");
    }
    return l;
}

// Builds the four variants once, on first use, and keeps them for the life of the program, so the
// returned reference stays valid and frequent calls do not assemble the text again.
const std::vector<std::string>& LinhasSaldoKit(bool pLote, bool pReserva) {
    static const std::vector<std::string> linhas[2][2] = {
        {MontaLinhasSaldoKit(false, false), MontaLinhasSaldoKit(false, true)},
        {MontaLinhasSaldoKit(true, false), MontaLinhasSaldoKit(true, true)}};
    return linhas[pLote ? 1 : 0][pReserva ? 1 : 0];
}

} // namespace

double ObtemSaldoKit(TDbQuery& pQuery, const std::string& pFilMat, const std::string& pCodMat, bool pSemReservaPropria,
                     bool pLote, const std::string& pTipPed, const std::string& pNumPed,
                     const std::string& pFilialPedido, const std::string& pCodLote, const std::string& pFilial,
                     const std::string& pCodTam, int pSubestoque, const std::string& pCodCor) {
    // The kit check, the balance and the DAV's own reservation in one statement: the DAV asks it for every
    // quantity change.
    const bool reserva = !pFilialPedido.empty() && !pNumPed.empty() && !pTipPed.empty() && !pSemReservaPropria;
    // The three order keys must be present to identify a reservation; with one of them empty the
    // plain variant is used.
    const std::vector<std::string>& linhas = LinhasSaldoKit(pLote, reserva);
    pQuery.Close();
    // The text is replaced only when the variant changes, so a caller that keeps its query can
    // repeat it with new values.
    if (pQuery.SQL().Items() != linhas) {
        pQuery.SQL().Clear();
        for (const std::string& l : linhas)
            pQuery.SQL().Add(l);
    }
    pQuery.ParamByName("CODFIL").SetAsString(pFilial);
    pQuery.ParamByName("FILMAT").SetAsString(pFilMat);
    pQuery.ParamByName("CODMAT").SetAsString(pCodMat);
    pQuery.ParamByName("CODCOR").SetAsString(pCodCor);
    pQuery.ParamByName("CODTAM").SetAsString(pCodTam);
    pQuery.ParamByName("CODMUL").SetAsInteger(pSubestoque);
    // CODLOT and the order parameters exist only in the variants that use them, so they are set
    // under the same conditions that chose the text.
    if (pLote)
        pQuery.ParamByName("CODLOT").SetAsString(pCodLote);
    if (reserva) {
        pQuery.ParamByName("FILPED").SetAsString(pFilialPedido);
        pQuery.ParamByName("TIPPED").SetAsString(pTipPed);
        pQuery.ParamByName("NUMPED").SetAsString(pNumPed);
    }
    pQuery.Open();
    // SALDO first, RESERVA second
    double saldo = pQuery.Fields(0).AsFloat();
    // The order's own reservation is added back, so it does not count against the order itself:
    // SALDO 7 with RESERVA 3 gives 10.
    if (reserva)
        saldo += pQuery.Fields(1).AsFloat();
    pQuery.Close();
    return saldo;
}

// For a single question: the query lives for this call alone. Repeated checks should keep a
// TDbQuery and call the other overload, which can then leave the statement in place.
double ObtemSaldoKit(TDbConnection& pConexao, const std::string& pFilMat, const std::string& pCodMat,
                     bool pSemReservaPropria, bool pLote, const std::string& pTipPed, const std::string& pNumPed,
                     const std::string& pFilialPedido, const std::string& pCodLote, const std::string& pFilial,
                     const std::string& pCodTam, int pSubestoque, const std::string& pCodCor) {
    TDbQuery q(&pConexao);
    q.SetAutoPrepare(true);
    return ObtemSaldoKit(q, pFilMat, pCodMat, pSemReservaPropria, pLote, pTipPed, pNumPed, pFilialPedido, pCodLote,
                         pFilial, pCodTam, pSubestoque, pCodCor);
}
