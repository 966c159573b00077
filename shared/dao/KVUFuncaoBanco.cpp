#include "shared/dao/KVUFuncaoBanco.h"

#include "platform/db/TDbQuery.h"

#include <memory>
#include <unordered_map>

bool ExisteFuncaoBanco(TDbConnection& pConexao, const std::string& pFuncao) {
    // Asked again by the callers' runs: one query per connection, kept from call to call and prepared once per
    // session. It holds no result between calls, so a connection opened again (or another one in its place) only
    // reaches it through its address.
    thread_local std::unordered_map<const TDbConnection*, std::unique_ptr<TDbQuery>> consultas;
    std::unique_ptr<TDbQuery>& q = consultas[&pConexao];
    if (!q) {
        q = std::make_unique<TDbQuery>(&pConexao);
        q->SetAutoPrepare(true);
        q->SQL().Add(" SELECT COUNT(*) AS EXISTE FROM KV_FUN WHERE NOMFUN = CAST(TRIM(:NOMFUN) AS CHAR(10))");
    }
    q->ParamByName("NOMFUN").SetAsString(pFuncao);
    struct TFecha {
        TDbQuery& q;
        ~TFecha() { q.Close(); }
    } fecha{*q};
    q->Open();
    return q->FieldByName("EXISTE").AsInteger() > 0;
}
