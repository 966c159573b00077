/*
 * Reads the store's root from KV_CFG with a new query on each call, keeping nothing.
 */
#include "signing/kvcfg/TPathArquivosKvCfg.h"

#include "platform/db/TDbQuery.h"

std::string TPathArquivosKvCfg::PathArquivos() {
    TDbQuery query(&FConn);
    query.SQL().Add("SELECT LTRIM(RTRIM(PATH_ARQUIVOS)) as PATH from KV_CFG ");
    query.Open();
    return query.Eof() ? std::string() : query.FieldByName("PATH").AsString();
}
