/*
 * Composes and runs the SQL that finds a product by a typed code and shows its colours and sizes.
 * MontaBuscaGrade turns the code into candidate cells. For a chosen product, LeTamanhosGrade gives
 * the sizes that MontaMatrizGrade lays out as columns, while MontaConsultaGrade lists the cells as
 * rows. These last two share AddConsulta for the text and DefineParametros for the values, so a
 * parameter added to one has to be bound in the other. Each builder closes the caller's query,
 * replaces its text and leaves it open.
 */
#include "sales/products/KVDLCREF.h"

#include "platform/rtl/Format.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "shared/db/KVUSQLAD.h"

#include <memory>

namespace {

// One product row per product whose pCampo is the code, with its single cell when it has exactly one.
void ReduzidaPorProduto(TSqlAdd& sql, const std::string& pCampo, int pOrdem) {
    // MIN only carries a value through the GROUP BY: with QTD 1 it is the single cell's own value,
    // and with more cells the CASE discards it. A product with three cells gives a null REFPRO and
    // -9 for colour and size. Products without a row in KV_GRA drop out at the inner join.
    sql.Add("SELECT " + std::to_string(pOrdem) +
            " AS ORDEM, FILMAT, CODMAT, CASE QTD WHEN 1 THEN REFPRO END AS REFPRO,");
    sql.Add("       CASE QTD WHEN 1 THEN CODCOR ELSE '-9' END AS CODCOR,");
    sql.Add("       CASE QTD WHEN 1 THEN CODTAM ELSE '-9' END AS CODTAM");
    sql.Add("  FROM (SELECT PRO.FILMAT, PRO.CODMAT, COUNT(*) AS QTD, MIN(GRA.REFPRO) AS REFPRO,");
    sql.Add("               MIN(GRA.CODCOR) AS CODCOR, MIN(GRA.CODTAM) AS CODTAM");
    sql.Add("          FROM KV_GRA GRA");
    sql.Add("          JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
    // pCampo goes into the text as it is, so it has to be a fixed column name of KV_PRO; the typed
    // code stays in :CODIGO, which the other branches use too.
    sql.Add("         WHERE PRO." + pCampo + " = :CODIGO");
    sql.Add("         GROUP BY PRO.FILMAT, PRO.CODMAT) RED");
}

} // namespace

std::string ColunaTamanho(const std::string& pCodTam) {
    // Code that reads a matrix column has to take its name from here as well. Size 38 gives T_38,
    // quoted so that a code with a blank or a slash still names one column.
    return vendalo::AspasIdentificadorPg("T_" + pCodTam);
}

// UNION ALL keeps duplicates: a code that is both a grade reference and a product code returns the
// cell with ORDEM 1 and the product again with ORDEM 4.
void MontaBuscaGrade(TDbDataSet& pQuery, const std::string& pCodigo, bool pSemAuxiliar) {
    pQuery.Close();
    TSqlAdd sql(&pQuery.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.ESPMAT, PRO.SIGNAT,");
    sql.Add("       PRO.CONTRA, INT.CODCOR, INT.CODTAM, PRO.REFBAS,");
    sql.Add("       COALESCE(INT.REFPRO,'<...>') AS REFPRO,");
    sql.Add("       COALESCE(DIV.NOMITE,'<...>') AS DIVISAO,");
    sql.Add("       COALESCE(SUB.NOMITE,'<...>') AS SUBDIVISAO, PRO.USALOT");
    // ORDEM keeps the branches in order, so the first row is the grade reference's when there is one
    sql.Add("  FROM (SELECT 1 AS ORDEM, GRA.FILMAT, GRA.CODMAT, GRA.REFPRO, GRA.CODCOR, GRA.CODTAM");
    sql.Add("          FROM KV_GRA GRA");
    sql.Add("         WHERE GRA.REFPRO = :CODIGO");
    sql.Add("        UNION ALL");
    ReduzidaPorProduto(sql, "REFBAS", 2);
    sql.Add("        UNION ALL");
    sql.Add("        SELECT 3 AS ORDEM, EAN.FILMAT, EAN.CODMAT, GRA.REFPRO, EAN.CODCOR, EAN.CODTAM");
    sql.Add("          FROM KV_GRA GRA");
    sql.Add("          JOIN KV_EAN EAN ON EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT");
    sql.Add("                         AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM");
    sql.Add("         WHERE EAN.CODEAN = :CODIGO");
    sql.Add("        UNION ALL");
    ReduzidaPorProduto(sql, "CODMAT", 4);
    sql.Add("       ) INT");
    sql.Add(" INNER JOIN KV_PRO PRO ON INT.FILMAT = PRO.FILMAT AND INT.CODMAT = PRO.CODMAT");
    // colour and size names through the product's own grade list, so a code used by two lists names one row
    sql.Add("  LEFT OUTER JOIN TD_GRA DGRA ON DGRA.CODTAB = PRO.CODGRA");
    sql.Add("  LEFT OUTER JOIN KV_DIV DIV ON DIV.CODDIV = DGRA.CODDIV AND INT.CODCOR = DIV.CODITE");
    sql.Add("  LEFT OUTER JOIN KV_SUB SUB ON SUB.CODSUB = DGRA.CODSUB AND INT.CODTAM = SUB.CODITE");
    // the auxiliary product, when one is configured, is never found
    sql.Add(" WHERE NOT EXISTS (SELECT 1 FROM KV_CFG CFG", pSemAuxiliar);
    // The clause's four lines carry the same switch, because the statement would break if one of
    // them were left out alone. A null FILMAT_AUX is compared as '000'.
    sql.Add("                    WHERE CFG.CODMAT_AUX IS NOT NULL", pSemAuxiliar);
    sql.Add("                      AND COALESCE(CFG.FILMAT_AUX,'000') = PRO.FILMAT", pSemAuxiliar);
    sql.Add("                      AND CFG.CODMAT_AUX = PRO.CODMAT)", pSemAuxiliar);
    sql.Add(" ORDER BY INT.ORDEM, PRO.FILMAT, PRO.CODMAT, INT.REFPRO");
    sql.SetParam("CODIGO", pCodigo);
    pQuery.Open();
}

std::vector<TTamanhoGrade> LeTamanhosGrade(TDbDataSet& pQuery, const std::string& FILMAT, const std::string& CODMAT) {
    pQuery.Close();
    TSqlAdd sql(&pQuery.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT ITESUB,CODTAM,FATCON,ORDSUB");
    sql.Add("FROM TV_IPR");
    sql.Add("WHERE FILMAT = :FILMAT");
    sql.Add("AND CODMAT = :CODMAT");
    // A size comes back from TV_IPR once per colour, and the grouping folds these rows into one.
    // ORDSUB serves only the sort; a product without rows gives an empty list.
    sql.Add("GROUP BY ITESUB,CODTAM,FATCON,ORDSUB");
    sql.Add("ORDER BY ORDSUB,CODTAM");
    sql.SetParam("FILMAT", FILMAT);
    sql.SetParam("CODMAT", CODMAT);
    pQuery.Open();
    std::vector<TTamanhoGrade> tamanhos;
    for (pQuery.First(); !pQuery.Eof(); pQuery.Next())
        tamanhos.push_back({pQuery.FieldByName("ITESUB").AsString(), pQuery.FieldByName("CODTAM").AsString(),
                            pQuery.FieldByName("FATCON").AsFloat()});
    pQuery.First();
    return tamanhos;
}

namespace {

// Works from the inside out: the product's cells, then their price, stock and promotion, then the
// balance and picture, and last the price to charge. Price, stock and promotion come by outer
// joins, so a cell lacking them still appears. The text ends without ORDER BY, which lets
// MontaMatrizGrade wrap it as a derived table.
void AddConsulta(TSqlAdd& sql, const TParametrosGrade& g, bool pMatriz) {
    sql.Add("SELECT INT.*, CASE WHEN PRECOP IS NULL THEN 'Não' ELSE 'Sim' END AS PROMOC, ");
    sql.Add("       COALESCE (INT.PRECOP, INT.PRECO) AS PRECOV");
    sql.Add("  FROM (SELECT GRA.ITEDIV, GRA.CODCOR, GRA.CODTAM, GRA.REFPRO, GRA.DESMAT, GRA.ESPMAT,");
    sql.Add("               GRA.ORDDIV,", pMatriz);
    // Both branches give SALREA. The external sum is null when the cell has no row there. The
    // other takes the reserved quantity from the stock, in packages when EMBTEM is 'T': with
    // FATCON 12, QTDEST 50 and RESERV 12 it is 4 - 1 = 3, each side truncated before the
    // subtraction.
    if (g.VLDESTEXT)
        sql.Add("               (SELECT SUM(SALREA) FROM TV_SLE_EXT WHERE CODFIL = :CODFIL  AND FILMAT = GRA.FILMAT "
                "AND CODMAT = GRA.CODMAT  AND CODCOR = GRA.CODCOR  AND TAMORI = GRA.CODTAM) as SALREA, ");
    else
        sql.Add("               COALESCE(CASE GRA.EMBTEM WHEN 'F' THEN GRA.QTDEST ELSE GRA.EMBQTD END, 0) - "
                "COALESCE(CASE GRA.EMBTEM WHEN 'F' THEN GRA.RESERV ELSE GRA.EMBRES END, 0) as SALREA, ");
    sql.Add("               EMBTEM, GRA.PRECOV AS PRECO, GRA.PRECOP,");
    sql.Add("               GRA.TIPPRO, RESERV, QTDEST, GRA.FLGEST,");
    sql.Add("               COALESCE(COALESCE(PRO.NOMIMG,DDEP.IMGDEP),DFIL.IMGFIL) AS NOMIMG");
    sql.Add("          FROM (SELECT GRA.ITEDIV, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.TAMEMB, GRA.CODTAM,");
    sql.Add("                       GRA.ORDDIV, PRE.PRECOV, PRE.FLGEST, GRA.DESMAT, GRA.ESPMAT, GRA.TIPPRO,");
    sql.Add("                       TRUNC(SAL.QTDEST / GRA.FATCON)   AS EMBQTD,");
    sql.Add("                       CASE WHEN GRA.CODSAL IS NULL THEN 'F' ELSE 'T' END AS EMBTEM,");
    sql.Add("                       TRUNC(SAL.RESERV / GRA.FATCON)   AS EMBRES,");
    sql.Add("                       GRA.REFPRO, PRE.FILPRE, PRE.CODPRE, SAL.RESERV, SAL.QTDEST, CPM.PRECPM AS PRECOP");
    sql.Add("                  FROM (SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.REFPRO, GRA.FATCON, GRA.CODTAM,");
    // only a packaged cell (CODSAL) counts in the grade's sold size
    sql.Add("                               CASE  WHEN DSUB.CODSAL IS NULL OR GRA.CODSAL IS NULL THEN GRA.CODTAM"
            " ELSE DSUB.CODSAL END AS TAMEMB,");
    sql.Add("                               GRA.CODSAL, GRA.DESMAT, GRA.ESPMAT, GRA.ITEDIV, GRA.TIPPRO, GRA.ORDDIV");
    sql.Add("                          FROM TV_IPR GRA");
    sql.Add("                          LEFT OUTER JOIN TD_GRA DGRA ON GRA.CODGRA = DGRA.CODTAB");
    sql.Add("                          LEFT OUTER JOIN TD_SUB DSUB ON DGRA.CODSUB = DSUB.CODTAB");
    sql.Add("                         WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT");
    sql.Add("                           AND GRA.GRAATI = 'T'", pMatriz);
    sql.Add("                       ) GRA");
    sql.Add("                  LEFT OUTER JOIN KV_PRE PRE ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT");
    sql.Add("                               AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM");
    sql.Add("                               AND PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE");
    sql.Add("                  LEFT OUTER JOIN KV_SAL SAL ON SAL.FILMAT = GRA.FILMAT AND SAL.CODMAT = GRA.CODMAT");
    // The balance is looked up under TAMEMB, so a packaged cell can read the stock kept under its
    // grade's sold size, while its price still goes by its own CODTAM.
    sql.Add("                               AND SAL.CODCOR = GRA.CODCOR AND GRA.TAMEMB = SAL.CODTAM");
    sql.Add("                               AND SAL.CODFIL = :CODFIL AND SAL.CODMUL = 0");
    sql.Add("                  LEFT OUTER JOIN KV_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN");
    // A null FILPRO takes the value of :FILLOG and so matches whichever branch is current. Today
    // is compared without its time, so a promotion whose DATFIM is today still holds; a null
    // DATFIM never matches.
    sql.Add("                               AND COALESCE(CPM.FILPRO, :FILLOG) = :FILLOG");
    sql.Add("                               AND TRUNC(AGORA()) BETWEEN COALESCE(CPM.DATINI,"
            "TO_DATE('01/01/1900','DD/MM/YYYY')) AND CPM.DATFIM");
    // a promotion of this plan or of every plan
    sql.Add("                               AND (CPM.FILPGT IS NULL OR CPM.FILPGT = :FILPGT)");
    sql.Add("                               AND (CPM.CODPGT IS NULL OR CPM.CODPGT = :CODPGT)");
    sql.Add("               ) GRA");
    sql.Add("         INNER JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT");
    sql.Add("          LEFT OUTER JOIN TD_DEP DDEP ON DDEP.DESDEP = PRO.DEPART");
    sql.Add("          LEFT OUTER JOIN TD_FIL DFIL ON DFIL.CODFIL = :CODFIL");
    sql.Add("       ) INT");
}

// FILLOG comes from the session and not from g: promotions follow the current branch, while stock
// follows CODFIL.
void DefineParametros(TSqlAdd& sql, const TParametrosGrade& g) {
    sql.SetParam("CODFIL", g.CODFIL);
    sql.SetParam("FILMAT", g.FILMAT);
    sql.SetParam("CODMAT", g.CODMAT);
    sql.SetParam("FILPRE", g.FILPRE);
    sql.SetParam("CODPRE", g.CODPRE);
    sql.SetParam("FILPGT", g.FILPGT);
    sql.SetParam("CODPGT", g.CODPGT);
    sql.SetParam("FILLOG", Sessao().FilialAtual);
}

} // namespace

void MontaConsultaGrade(TDbDataSet& pQuery, const TParametrosGrade& pGrade, bool pMatriz) {
    pQuery.Close();
    TSqlAdd sql(&pQuery.Query(), false);
    sql.ClearSQL();
    AddConsulta(sql, pGrade, pMatriz);
    DefineParametros(sql, pGrade);
    pQuery.Open();
    for (const char* c : {"RESERV", "QTDEST", "SALREA"})
        DefineFormatoCampo(pQuery.FieldByName(c), 12, 4, true, 4);
}

void MontaMatrizGrade(TDbDataSet& pQuery, const TParametrosGrade& pGrade, const std::vector<TTamanhoGrade>& pTamanhos,
                      bool pPrecos) {
    pQuery.Close();
    TSqlAdd sql(&pQuery.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT CODCOR,ITEDIV,ORDDIV");
    // One column per size, its code held in a numbered parameter: sizes P and M are compared with
    // :TAM0 and :TAM1 in the columns T_P and T_M. A colour's cells fold into one row, where MAX
    // picks the value among the nulls of the other sizes. With pPrecos, a price of 12.5 and a
    // balance of 3 read "R$ 12.50 (SALDO 3.000)"; a null or zero price leaves the cell null.
    for (size_t i = 0; i < pTamanhos.size(); ++i) {
        const std::string p = ":TAM" + std::to_string(i);
        if (pPrecos)
            sql.Add(",MAX(CASE CODTAM WHEN " + p +
                    " THEN CASE COALESCE(PRECOV,0) WHEN 0 THEN NULL ELSE 'R$ '||LTRIM(TO_CHAR(PRECOV,'999990.00'))||"
                    "' (SALDO '||LTRIM(TO_CHAR(SALREA,'999990.999'))||')' END ELSE NULL END) AS " +
                    ColunaTamanho(pTamanhos[i].CODTAM));
        else
            sql.Add(",MAX(CASE CODTAM WHEN " + p + " THEN CAST(0 AS NUMERIC(15,4)) ELSE NULL END) AS " +
                    ColunaTamanho(pTamanhos[i].CODTAM));
    }
    sql.Add("FROM (");
    // pMatriz has to be true, since the outer statement groups and sorts by ORDDIV, which
    // AddConsulta selects only then.
    AddConsulta(sql, pGrade, true);
    sql.Add(") TAB GROUP BY CODCOR,ITEDIV,ORDDIV");
    sql.Add("ORDER BY ITEDIV,ORDDIV");
    DefineParametros(sql, pGrade);
    // Runs over the same list as the loop that wrote the columns, so :TAM0 gets the code its
    // column is named for.
    for (size_t i = 0; i < pTamanhos.size(); ++i)
        sql.SetParam("TAM" + std::to_string(i), pTamanhos[i].CODTAM);
    pQuery.Open();
    pQuery.FieldByName("ORDDIV").SetVisible(false);
}

// dmGeral() is called only when no connection is passed, so the module can run on another one
// without touching the general module.
TdmAchaRef::TdmAchaRef(TDbConnection* pConexao)
    : qrDin_Busca(pConexao ? pConexao : &dmGeral().Db), qrTitulo(pConexao ? pConexao : &dmGeral().Db),
      qrDin_Consulta(pConexao ? pConexao : &dmGeral().Db), qrDin_Grid(pConexao ? pConexao : &dmGeral().Db) {
    qrDin_Busca.Name = "qrDin_Busca";
    qrTitulo.Name = "qrTitulo";
    qrDin_Consulta.Name = "qrDin_Consulta";
    qrDin_Grid.Name = "qrDin_Grid";
}

void RegistraModuloAchaRef() {
    GaranteModulo<TModuloDados<TdmAchaRef>>("TdmAchaRef");
}

TdmAchaRef& dmAchaRef() {
    return ModuloDados<TdmAchaRef>("TdmAchaRef");
}
