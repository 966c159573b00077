/*
 * Computes the profitability of a DAV item by item in one SQL statement built from a column table,
 * and the average payment term by plain arithmetic. Each column has a level, and the builder nests
 * one SELECT per level so that a formula can name columns computed below it. Liga must give the
 * datasets their connection before AbreLucratividade opens the query, which takes the term as a
 * parameter.
 */
#include "sales/dav/kvdluord.h"

#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "shared/db/KVUSQLAD.h"

#include <cmath>
#include <cstdlib>

namespace {

// A cell without division and subdivision is described as one that does not use them. Level 1 reads the item (IOR), the
// header (ORC), the product cell (IPR) and the settings (CFG); the helper columns VLRTOT, VLRLIQ, TAXFIN, PRAFIN,
// FILTIN and SEQTIN are not shown.
const std::vector<TColunaLucratividade> kColunas = {
    {"ORDITE", "Item", 5, "IOR.ORDITE", 1},
    {"DESCRI", "Descrição", 40,
     "SUBSTR(CASE WHEN NVL(TRIM(IPR.ITEDIV), 'NAO USA') = 'NAO USA' AND NVL(TRIM(IPR.ITESUB), 'NAO USA') = 'NAO USA'"
     " THEN IPR.DESMAT"
     " ELSE IPR.DESMAT || ' ' || TRIM(NVL(IPR.ITEDIV, ' ')) || '-' || TRIM(NVL(IPR.ITESUB, ' ')) END, 1, 60)",
     1},
    {"PREUNI", "Preço~Unitário~(PU)", 12, "PRECO / NULLIF(QTDMOV, 0)", 2},
    {"PRECO", "Preço~Total~(PT)", 12,
     "NVL(IOR.VLRCUS, 0) + NVL(IOR.DESRAT, 0) + NVL(IOR.VLRFRE, 0) + NVL(IOR.VLRSEG, 0)", 1},
    {"QTDMOV", "Quantidade~Vendida~(QV)", 10, "IOR.QTDITE", 1},
    {"IMPVEN", "Impostos~Venda~(IV)", 12, "NVL(IOR.VLRICM, 0) + NVL(IOR.VLRIPI, 0)", 1},
    {"CUSFIN", "Custo~Financeiro~(CF)", 12,
     "NVL(CUSTO_FINANCEIRO(VLRTOT, VLRLIQ, PRECO, CAST(:PRAMED AS NUMERIC(15, 2)), TAXFIN, PRAFIN), 0) * QTDMOV", 2},
    {"CUSMAR", "Custo Base de~Markup~(CB)", 12, "NVL(IOR.CUSMAR, 0) * IOR.QTDITE", 1},
    {"MARKUP", "% Markup~(M)", 8, "(PRECO - CUSMAR) / NULLIF(PRECO, 0) * 100", 2},
    {"VLRMKP", "Valor~Markup~(VM)", 12, "PRECO - CUSPRO", 2},
    {"IMPFED", "Impostos~Federais~(IF)", 12,
     "NVL(IOR.VLRPIS, 0) + NVL(IOR.VLRCOF, 0) + NVL(IOR.VLRSOC, 0) + NVL(IOR.VLRIRR, 0)", 1},
    {"CUSOPE", "Custos~Operacionais~(CO)", 12, "NVL(IOR.VLROPE, 0) + NVL(IOR.VLROPEFIX, 0)", 1},
    {"CUSPRO", "Custo do~Produto~(CP)", 12, "NVL(IOR.CUSPRO, 0) * IOR.QTDITE", 1},
    {"LUCRO", "Lucro~(L)", 14, "PRECO - (CUSPRO + CUSFIN + CUSOPE + COMISS + IMPVEN + IMPFED)", 3},
    {"PLUCRO", "% Lucro~(PL)", 8, "LUCRO / NULLIF(PRECO, 0) * 100", 4},
    {"COMISS", "Comissões~(C)", 12, "NVL(IOR.VLRCOM, 0)", 1},
    {"CUSTOT", "Custo Total do~Produto (Unitário)~(CT)", 14,
     "(IMPVEN + IMPFED + CUSFIN + CUSOPE + CUSPRO) / NULLIF(QTDMOV, 0)", 3},
};

// Level 1 selects these for the formulas above it: CUSFIN, on level 2, reads VLRTOT, VLRLIQ,
// TAXFIN and PRAFIN by bare name. MAX folds several KV_BSC rows of one item into one value, so the
// item stays a single row; with none it gives null.
constexpr const char* kAuxiliares =
    "ORC.VLRTOT, ORC.VLRTOT - NVL(ORC.VLRFRE, 0) - NVL(ORC.VLRDES, 0) AS VLRLIQ, NVL(CFG.TAXFIN, 0) AS TAXFIN,"
    " NVL(CFG.PRAFIN, 1) AS PRAFIN,"
    " (SELECT MAX(BSC.FILTIN) FROM KV_BSC BSC WHERE BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED"
    " AND BSC.NUMPED = IOR.NUMPED AND BSC.ITEPED = IOR.NUMITE) AS FILTIN,"
    " (SELECT MAX(BSC.SEQTIN) FROM KV_BSC BSC WHERE BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED"
    " AND BSC.NUMPED = IOR.NUMPED AND BSC.ITEPED = IOR.NUMITE) AS SEQTIN";

// Half to even.
double Arredonda(double pValor) {
    // nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2, 3.5 gives
    // 4.
    return std::nearbyint(pValor);
}

// Whole days between the date's last moment and the server's now.
double Dias(TDateTime pData, TDateTime pAgora) {
    // A date of day 10 becomes 10.99999999, one millisecond before midnight; against a now of 7.5
    // the distance is 3.49999999, hence 3 days.
    const double fim = std::floor(pData.Val) + (86399999.0 / 86400000.0);
    // A past date also counts positive. The 1e-9, under a tenth of a millisecond, keeps
    // floating-point error from making a whole difference fall one day short.
    return std::floor(std::abs(fim - pAgora.Val) + 1e-9);
}

} // namespace

const std::vector<TColunaLucratividade>& ColunasLucratividade() {
    return kColunas;
}

double CalculaPrazoMedio(int pPeriodo, int pQtdPar, TDateTime pDatPri, double pSinal, TDateTime pDatSeg, double pVlrPar,
                         double pVlrTot, TDateTime pAgora) {
    if (pVlrTot == 0)
        return 0;
    double s = Arredonda(Dias(pDatPri, pAgora) * pSinal * 10000);
    s = Arredonda(Dias(pDatSeg, pAgora) * pVlrPar * 10000 + s);
    // pQtdPar counts the payments after the entry, the one on pDatSeg included. With 100 today,
    // 100 in 30 days, pQtdPar 2, pPeriodo 30 and a total of 300, the weighted sum is 0 + 3000 +
    // 6000 and the result 30 days.
    for (int k = 1; k <= pQtdPar - 1; ++k)
        s = Arredonda(pVlrPar * (Dias(pDatSeg, pAgora) + pPeriodo * k) * 10000 + s);
    return s / pVlrTot / 10000;
}

TdmLucratividade::TdmLucratividade() {
    qrDinLuc.Name = "qrDinLuc";
    qrDinBusca.Name = "qrDinBusca";
    qr_dfil.Name = "qr_dfil";
    // the tint descriptions go into the cache only, never written
    qrDinLuc.SetCachedUpdates(true);
    qr_dfil.SQL().Add("SELECT PEROPE, PEROPEFIX FROM TD_FIL WHERE CODFIL = :CODFIL");
}

void TdmLucratividade::Liga(TDbConnection& pConexao) {
    for (TDbDataSet* q : {&qrDinLuc, &qrDinBusca, &qr_dfil})
        if (q->Connection() != &pConexao) {
            // Only a change of connection closes a dataset; one already on pConexao keeps its
            // rows.
            q->Close();
            q->SetConnection(&pConexao);
        }
}

void TdmLucratividade::AbreLucratividade(const std::string& pFilialTrabalho, const std::string& pCodFil,
                                         const std::string& pTipPed, const std::string& pNumPed, double pPrazoMedio) {
    qrDinLuc.Close();
    TSqlAdd sql(&qrDinLuc.Query(), false);
    sql.ClearSQL();
    int niveis = 1;
    for (const TColunaLucratividade& c : kColunas)
        niveis = std::max(niveis, c.Nivel);
    // level n selects level n - 1 whole and adds its own columns
    for (int n = niveis; n >= 1; --n) {
        // With four levels the text opens as SELECT L3.*, ... FROM ( SELECT L2.*, ... and ends
        // with the level 1 list. A formula cannot see a value computed on its own level, so a new
        // column needs a level above everything it reads.
        std::string colunas = n == 1 ? std::string(kAuxiliares) : "L" + std::to_string(n - 1) + ".*";
        for (const TColunaLucratividade& c : kColunas)
            if (c.Nivel == n)
                colunas += std::string(", ") + c.Formula + " AS " + c.Campo;
        sql.Add("SELECT " + colunas + (n == 1 ? "" : " FROM ("));
    }
    sql.Add("  FROM TV_IOR_LUC IOR");
    sql.Add("  JOIN KV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED");
    sql.Add("  LEFT JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT");
    sql.Add("                           AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM");
    // An empty KV_CFG leaves the items in, with the NVL defaults 0 and 1; a second row in it would
    // double every item.
    sql.Add("  LEFT JOIN KV_CFG CFG ON 1 = 1");
    sql.Add("  LEFT JOIN TD_FIL DFIL ON DFIL.CODFIL = :CODFIL_TRABALHO");
    sql.Add(" WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED");
    // A null FLGEST must become a blank: null <> 'C' is not true and would drop the item.
    sql.Add("   AND NVL(IOR.FLGEST, ' ') <> 'C'");
    // Closes the nested SELECTs from the inside out, under the names L1, L2 and L3 that the outer
    // levels use.
    for (int n = 1; n < niveis; ++n)
        sql.Add(") L" + std::to_string(n));
    sql.Add(" ORDER BY ORDITE");
    sql.SetParam("CODFIL_TRABALHO", pFilialTrabalho);
    sql.SetParam("CODFIL", pCodFil);
    sql.SetParam("TIPPED", pTipPed);
    sql.SetParam("NUMPED", pNumPed);
    sql.SetParam("PRAMED", std::round(pPrazoMedio * 100) / 100);
    qrDinLuc.Open();
}

TdmLucratividade& dmLucratividade() {
    return ModuloDados<TdmLucratividade>("TdmLucratividade");
}
