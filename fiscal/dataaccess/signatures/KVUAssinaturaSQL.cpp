/*
 * Pastes alias and column names into fragments of a select statement over signed rows. JoinUidSQL
 * puts UID_ in front of its alias, so a query joined with ORC gets its access columns from
 * CamposUidSQL with UID_ORC. The non-simple forms prefix result names with the alias, which keeps
 * equal column names apart.
 */
#include "fiscal/dataaccess/signatures/KVUAssinaturaSQL.h"

#include <string_view>

namespace {

const char* const CamposUid[] = {"CODUID", "USEROS", "DATOPE", "NOMMAQ", "VERBAS", "VERSIS", "NOMSIS", "SESSION_ID"};

} // namespace

std::string CampoAssinaturaSQL(const std::string& pAlias, const std::string& pCampo, bool pSimples) {
    if (pSimples)
        return pAlias + "." + pCampo + ", ";
    // The result name ends in ASSINA whatever pCampo is: CFG with FISCORA_ASSINA is read back as
    // CFGASSINA.
    return pAlias + "." + pCampo + " AS " + pAlias + "ASSINA, ";
}

std::string CamposUidSQL(const std::string& pAlias, bool pSimples) {
    std::string sql;
    if (pSimples) {
        for (const char* campo : CamposUid)
            sql += pAlias + "." + campo + ", ";
        return sql + pAlias + ".CODEMP";
    }
    for (const char* campo : CamposUid)
        sql += pAlias + "." + campo + " AS " + pAlias + campo + (std::string_view(campo) == "SESSION_ID" ? "," : ", ");
    return sql + pAlias + ".CODEMP AS " + pAlias + "CODEMP,";
}

std::string JoinUidSQL(const std::string& pAlias, const std::string& pCampo) {
    return " Left Join KV_UID UID_" + pAlias + " on " + "  UID_" + pAlias + ".CODUID = " + pAlias + "." + pCampo;
}
