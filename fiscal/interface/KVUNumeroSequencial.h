#pragma once

#include <string>

// The next number of a KV_COD counter (branch, table code, series, key; a blank one is null) under a row
// lock; a first call creates the row with 1. A SAV counter of a database with "SAV_SEQUNI" is one for all
// branches and keys and runs modulo 100 000. Answers the number or the failure text (logged). The caller's
// frame holds the connection lock and disconnects.
std::string GeraProximoNumeroSequencial(const std::string& pServidor, const std::string& pBanco,
                                        const std::string& pTipo, const std::string& pUsuario,
                                        const std::string& pSenha, const std::string& pFilial,
                                        const std::string& pTabela, const std::string& pSerie,
                                        const std::string& pChave);
