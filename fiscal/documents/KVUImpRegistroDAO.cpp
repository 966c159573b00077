/*
 * Reads, updates and purges any import table with the STATUS, MOTREJ, DATIMP and DATCRI columns;
 * callers pass the table, columns and key. A pending row is opened, copied into a record by
 * LeImportacao and later found again by GravaImportacao through its key and creation time.
 */
#include "fiscal/documents/KVUImpRegistroDAO.h"

#include "platform/rtl/Format.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// The creation time as the statements compare it: day, month, year and a 24-hour time to the second.
constexpr const char* FormatoDataCriacaoSQL = "'DD/MM/YYYY HH24:MI:SS'";
// Must give the same text as the SQL mask above; here nn is minutes. 5 March 2024, 14:07:09
// becomes "05/03/2024 14:07:09" in both. If the two differ, GravaImportacao matches no row.
constexpr const char* FormatoDataCriacao = "dd/mm/yyyy hh:nn:ss";

} // namespace

std::unique_ptr<TDbQuery> AbreImportacoesPendentes(TConexaoLojaneBancoDAO* pDB, const std::string& pTabela,
                                                   const std::string& pColunas, const std::string& pOrdem) {
    auto q = pDB->NewQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT " + pColunas + ",");
        // The round trip through text drops any fraction of a second, so the date read is the one
        // later compared.
        sql.Add("       TO_DATE(TO_CHAR(DATCRI, " + std::string(FormatoDataCriacaoSQL) + "), " + FormatoDataCriacaoSQL +
                ") AS DATCRI,");
        sql.Add("       STATUS, MOTREJ, DATIMP");
        sql.Add("  FROM " + pTabela);
        sql.Add(" WHERE STATUS = 0");
        sql.Add(" ORDER BY " + pOrdem);
    }
    q->Open();
    return q;
}

void LeImportacao(TImpRegistro& pRegistro, TDbQuery& q) {
    pRegistro.DataCriacao = q.FieldByName("DATCRI").AsDateTime();
    pRegistro.StatusImportacao = TEnum::StatusImportacaoFromInt(q.FieldByName("STATUS").AsInteger());
    pRegistro.SetMotivoRejeicao(q.FieldByName("MOTREJ").AsString());
    pRegistro.DataImportacao = q.FieldByName("DATIMP").AsDateTime();
}

void GravaImportacao(TConexaoLojaneBancoDAO* pDB, const std::string& pTabela,
                     const std::vector<std::pair<std::string, std::string>>& pChave, const TImpRegistro& pRegistro) {
    auto q = pDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE " + pTabela + " SET STATUS = :STATUS, MOTREJ = :MOTREJ, DATIMP = :DATIMP");
    // A row that already has an outcome is left as it is.
    sql.Add(" WHERE STATUS = 0");
    // An empty key column matches a NULL one: an item row names its cell by one of two codes and leaves the other
    // empty, and would otherwise stay pending for ever.
    for (const auto& [coluna, valor] : pChave) {
        // The OLD_ prefix keeps the key parameters apart from the new values in the SET.
        sql.Add("   AND (" + coluna + " = :OLD_" + coluna + " OR (" + coluna + " IS NULL AND :OLD_" + coluna +
                " IS NULL))");
        sql.SetParam("OLD_" + coluna, valor);
    }
    sql.Add("   AND TO_CHAR(DATCRI, " + std::string(FormatoDataCriacaoSQL) + ") = :OLD_DATCRI");
    q->ParamByName("STATUS").SetAsInteger(TEnum::StatusImportacaoToInt(pRegistro.StatusImportacao));
    sql.SetParam("MOTREJ", pRegistro.MotivoRejeicao());
    sql.SetParam("DATIMP", pRegistro.DataImportacao, true);
    q->ParamByName("OLD_DATCRI").SetAsString(FormatDateTime(FormatoDataCriacao, pRegistro.DataCriacao));
    q->ExecSQL();
}

void ExcluiImportados(TConexaoLojaneBancoDAO* pDB, const std::string& pTabela, int pDiaLimite) {
    auto q = pDB->NewQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("DELETE FROM " + pTabela);
    // The limit is negated: 30 reaches Add_Day as -30, and 0 puts the cutoff at the present
    // moment.
    sql.Add(" WHERE DATIMP <= Add_Day(Agora(), :DIALIM * -1)");
    // Rows with another status stay, however old they are.
    sql.Add("   AND STATUS = 1");
    q->ParamByName("DIALIM").SetAsInteger(pDiaLimite);
    q->ExecSQL();
}
