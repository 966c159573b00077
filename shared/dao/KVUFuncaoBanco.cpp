#include "shared/dao/KVUFuncaoBanco.h"

#include "platform/db/TDbQuery.h"

bool ExisteFuncaoBanco(TDbConnection& pConexao, const std::string& pFuncao) {
    TDbQuery q(&pConexao);
    // Asked again by the callers' runs: prepared once per session.
    q.SetAutoPrepare(true);
    q.SQL().Add(" SELECT COUNT(*) AS EXISTE FROM KV_FUN WHERE NOMFUN = CAST(TRIM(:NOMFUN) AS CHAR(10))");
    q.ParamByName("NOMFUN").SetAsString(pFuncao);
    q.Open();
    return q.FieldByName("EXISTE").AsInteger() > 0;
}
