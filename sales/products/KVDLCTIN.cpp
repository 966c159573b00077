/*
 * Builds the search for tint formulas and the price of each one. MontaPesquisa joins KV_TIN with
 * the per-formula totals of kDerivados, adds the filter's conditions and the chosen sort, and
 * binds the values, but leaves opening qr_Tinta to the caller. VIRTUAL and QTDITE start the same
 * in every row and are meant to be changed in the cached result. ReferenciaPadrao stands apart and
 * reads the configured default product through qr_Padrao.
 */
#include "sales/products/KVDLCTIN.h"

#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// The derived values of every formula over its active lines and their tint products, for the table :FILPRE,
// :CODPRE: the lines' price (a line without a price row adds nothing), the minimum price of its base and the weights
// of its base.
const char* const kDerivados = R"(SELECT ITI.CODFIL, ITI.SEQUEN,
               SUM(CASE WHEN PRE.PRECOV IS NULL THEN 0 ELSE ROUND(ITI.QTDITE * PRE.PRECOV, 2) END) AS PRECOV_INT,
               MAX(CASE WHEN ITI.TIPITI = 'B' AND NVL(GXS.COD_BASE, 0) > 0 THEN NVL(GXS.PRECO_MIN, 0) ELSE 0 END)
                   AS PRECO_MIN,
               SUM(CASE WHEN ITI.TIPITI = 'B' THEN NVL(GRA.PESBRU, 0) ELSE 0 END) AS PESBRU_TIN,
               SUM(CASE WHEN ITI.TIPITI = 'B' THEN NVL(GRA.PESLIQ, 0) ELSE 0 END) AS PESLIQ_TIN
          FROM KV_ITI ITI
          JOIN KV_GRAXSC GXS ON GXS.CODFIL = ITI.FILCXS AND GXS.ID = ITI.ID_CXS
          LEFT JOIN KV_GRA GRA ON GRA.FILMAT = GXS.FILMAT AND GRA.CODMAT = GXS.CODMAT AND GRA.CODCOR = GXS.CODCOR
                              AND GRA.CODTAM = GXS.CODTAM
          LEFT JOIN KV_PRE PRE ON PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE AND PRE.FILMAT = GXS.FILMAT
                              AND PRE.CODMAT = GXS.CODMAT AND PRE.CODCOR = GXS.CODCOR AND PRE.CODTAM = GXS.CODTAM
         WHERE ITI.FLGATI = 'T'
         GROUP BY ITI.CODFIL, ITI.SEQUEN)";

} // namespace

TdmAchaTinta::TdmAchaTinta(TDbConnection* pConexao)
    : qr_Tinta(pConexao ? pConexao : &dmGeral().Db), qr_Padrao(pConexao ? pConexao : &dmGeral().Db) {
    qr_Tinta.Name = "qr_Tinta";
    qr_Padrao.Name = "qr_Padrao";
    // the ticks and quantities are edited in the result only
    qr_Tinta.SetCachedUpdates(true);
    qr_Padrao.SQL().SetText(R"(SELECT GRA.REFPRO
  FROM KV_CFG CFG
  JOIN KV_GRA GRA ON GRA.FILMAT = CFG.FILMAT_TIN AND GRA.CODMAT = CFG.CODMAT_TIN AND GRA.CODCOR = CFG.CODCOR_TIN
                 AND GRA.CODTAM = CFG.CODTAM_TIN)");
}

// TFiltro::Ordem is an index into this list, so moving an entry changes what callers get. CODEXT
// ends each entry to settle ties, and the column text goes straight into ORDER BY.
const std::vector<TdmAchaTinta::TOrdem>& TdmAchaTinta::Ordens() {
    static const std::vector<TOrdem> ordens = {{"Produto", "TIN.DESCRI, TIN.CODEXT"},
                                               {"Grupo", "TIN.DESGRU, TIN.CODEXT"},
                                               {"Nome da Cor", "TIN.NOMCOR, TIN.CODEXT"},
                                               {"Descrição da Cor", "TIN.DESCOR, TIN.CODEXT"},
                                               {"Base", "TIN.DESBAS, TIN.CODEXT"},
                                               {"Embalagem", "TIN.DESEMB, TIN.CODEXT"},
                                               {"Descrição", "TIN.DESMAT, TIN.ESPMAT, TIN.CODEXT"}};
    return ordens;
}

void TdmAchaTinta::MontaPesquisa(const TFiltro& pFiltro, double pQuantidade, const std::string& pFilPre,
                                 const std::string& pCodPre) {
    // the columns a text may filter, as the statement names them
    static const char* const kColunas[] = {"DESCRI", "DESGRU", "NOMCOR", "DESCOR",
                                           "DESBAS", "DESEMB", "DESMAT", "ESPMAT"};
    qr_Tinta.Close();
    TSqlAdd sql(&qr_Tinta.Query(), false);
    sql.ClearSQL();
    sql.Add("SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, CAST(:QTDITE AS NUMERIC(12,4)) AS QTDITE,");
    // The minimum applies when it is above zero and above the lines' sum: 42.10 with a minimum of
    // 50 gives 50, and with a minimum of 0 it stays 42.10. Both are computed in the inner select,
    // so they can be used here by name.
    sql.Add("       CAST(CASE WHEN TIN.PRECOV_INT < TIN.PRECO_MIN AND TIN.PRECO_MIN > 0 THEN TIN.PRECO_MIN");
    sql.Add("            ELSE TIN.PRECOV_INT END AS NUMERIC(15,4)) AS PRECOV_TIN, TIN.*");
    sql.Add("  FROM (SELECT TIN.CODFIL, TIN.SEQUEN, TIN.DESCRI, TIN.DESGRU, TIN.NOMCOR, TIN.DESCOR, TIN.DESBAS,");
    sql.Add("               TIN.DESEMB, TIN.DESMAT, TIN.ESPMAT, TIN.FLGEST, TIN.CODEXT, TIN.SISTIN,");
    sql.Add("               NVL(LIN.PRECOV_INT, 0) AS PRECOV_INT, NVL(LIN.PESBRU_TIN, 0) AS PESBRU_TIN,");
    sql.Add("               NVL(LIN.PESLIQ_TIN, 0) AS PESLIQ_TIN, NVL(LIN.PRECO_MIN, 0) AS PRECO_MIN,");
    sql.Add("               DescricaoDominio('TIN', 'SISTIN', CAST(TIN.SISTIN AS VARCHAR(10))) AS DESC_SISTIN");
    sql.Add("          FROM KV_TIN TIN");
    // An outer join, because a formula with no active line has no row in kDerivados; the NVLs
    // above then give it a price and weights of 0. This text also brings in :FILPRE and :CODPRE,
    // bound below.
    sql.Add("          LEFT JOIN (" + std::string(kDerivados) + ") LIN");
    sql.Add("            ON LIN.CODFIL = TIN.CODFIL AND LIN.SEQUEN = TIN.SEQUEN");
    sql.Add("         WHERE TIN.FLGEST = 'A'");
    std::vector<std::pair<std::string, std::string>> valores;
    for (const TFiltro::TTexto& t : pFiltro.Textos) {
        // The column name becomes part of the statement and of the parameter name, so one outside
        // kColunas is skipped without an error. A column should come once in Textos, as a second
        // entry would repeat its parameter names.
        const std::string coluna = UpperCase(t.Coluna);
        bool conhecida = false;
        for (const char* c : kColunas)
            conhecida = conhecida || coluna == c;
        if (!conhecida)
            continue;
        // For NOMCOR and the text "azul " this adds a LIKE on :NOMCOR_INICIA with the value AZUL%;
        // the same text under Contem gives %AZUL%.
        if (!Trim(t.Inicia).empty()) {
            sql.Add("           AND UPPER(TIN." + coluna + ") LIKE :" + coluna + "_INICIA");
            valores.emplace_back(coluna + "_INICIA", AnsiUpperCase(Trim(t.Inicia)) + "%");
        }
        if (!Trim(t.Contem).empty()) {
            sql.Add("           AND UPPER(TIN." + coluna + ") LIKE :" + coluna + "_CONTEM");
            valores.emplace_back(coluna + "_CONTEM", "%" + AnsiUpperCase(Trim(t.Contem)) + "%");
        }
    }
    // One flag governs both the clause and its value, so that neither appears without the other.
    const bool sistema = !Trim(pFiltro.Sistema).empty();
    sql.Add("           AND TIN.SISTIN = :SISTIN", sistema);
    sql.Add("       ) TIN");
    const std::vector<TOrdem>& ordens = Ordens();
    // A choice outside the list falls back to the first sort, Produto.
    const int ordem = pFiltro.Ordem >= 0 && pFiltro.Ordem < static_cast<int>(ordens.size()) ? pFiltro.Ordem : 0;
    sql.Add(std::string(" ORDER BY ") + ordens[static_cast<size_t>(ordem)].Colunas);
    sql.SetParam("QTDITE", pQuantidade);
    sql.SetParam("FILPRE", pFilPre);
    sql.SetParam("CODPRE", StrToIntDef(Trim(pCodPre), 0));
    for (const auto& [nome, valor] : valores)
        sql.SetParam(nome, valor);
    // A code that isn't a number is compared as -1, so the condition stays in force, unlike with
    // an empty code.
    if (sistema)
        sql.SetParam("SISTIN", StrToIntDef(Trim(pFiltro.Sistema), -1));
}

// Opens the query afresh on each call, so the configuration is read again, and copies the text out
// before closing.
std::string TdmAchaTinta::ReferenciaPadrao() {
    qr_Padrao.Close();
    qr_Padrao.Open();
    const std::string ref = qr_Padrao.IsEmpty() ? std::string() : qr_Padrao.FieldByName("REFPRO").AsString();
    qr_Padrao.Close();
    return ref;
}

void RegistraModuloAchaTinta() {
    GaranteModulo<TModuloDados<TdmAchaTinta>>("TdmAchaTinta");
}

TdmAchaTinta& dmAchaTinta() {
    return ModuloDados<TdmAchaTinta>("TdmAchaTinta");
}
