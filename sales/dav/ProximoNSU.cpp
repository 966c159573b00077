/*
 * Hands out the next number of a branch's counter in KV_COD, either by creating the row at 1 or by
 * adding one to it and reading the result back.
 */
#include "sales/dav/ProximoNSU.h"

#include "platform/db/TDbQuery.h"

int ProximoNSU(TDbConnection& pConexao, const std::string& pFilial) {
    TDbQuery le(&pConexao);
    le.SQL().Add("SELECT ULTCOD FROM KV_COD WHERE FILCOD = :FILCOD AND CODTAB = 'NSU'");
    le.ParamByName("FILCOD").SetAsString(pFilial);
    le.Open();
    if (le.Eof()) {
        TDbQuery insere(&pConexao);
        insere.SQL().Add("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES (:FILCOD, 'NSU', 1)");
        insere.ParamByName("FILCOD").SetAsString(pFilial);
        insere.ExecSQL();
        return 1;
    }
    le.Close();
    // One relative statement: workstations concluding at once meet on the row and are served in turn.
    TDbQuery soma(&pConexao);
    soma.SQL().Add("UPDATE KV_COD SET ULTCOD = ULTCOD + 1 WHERE FILCOD = :FILCOD AND CODTAB = 'NSU'");
    soma.ParamByName("FILCOD").SetAsString(pFilial);
    soma.ExecSQL();
    // Inside the caller's transaction the update keeps the row locked, so this read returns the
    // caller's own number: a stored 41 gives 42.
    le.Open();
    return le.FieldByName("ULTCOD").AsInteger();
}
