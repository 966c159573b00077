#pragma once

#include <string>

class TDbConnection;

// True when the feature is switched on in the database's feature list KV_FUN (the trimmed name,
// blank-padded to 10 characters as the column holds it).
bool ExisteFuncaoBanco(TDbConnection& pConexao, const std::string& pFuncao);
