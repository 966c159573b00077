#pragma once

#include <string>

class TDbConnection;

// The next value of the branch's 'NSU' counter (KV_COD): 1 in a new row when the branch has none, else one
// relative increment read back, in the caller's transaction.
int ProximoNSU(TDbConnection& pConexao, const std::string& pFilial);
