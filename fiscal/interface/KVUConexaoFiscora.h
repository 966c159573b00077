#pragma once

#include "fiscal/middleware/KVUCfgMiddleware.h"

#include <mutex>
#include <string>

class TDbConnection;

// The database arguments of an export as a configuration record. The kind text maps exactly
// ("ORA"/"Oracle" 0, "PG"/"PostgreSQL" 1, "ODBC" 2, "OraClient" 3, anything else 255).
TCfgBancodeDados MontaCfgBancoDados(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                    const std::string& pUsuario, const std::string& pSenha);

// Opens the library connection (kind 0 Oracle, every other kind PostgreSQL); with pRegistraAcesso it
// also writes the access-register row in a transaction of its own. Raises the composed
// "ERRO [Arquivo Conecta] ..." text on failure.
void ConectaBanco(const TCfgBancodeDados& pCfg, bool pRegistraAcesso);

// Rolls back an open transaction, closes and destroys the library connection; nothing when there is
// none. The connection is gone even when the rollback raises.
void DesconectaBanco();

// The library connection while an export has it open; null otherwise.
TDbConnection* ConexaoFiscora();

// Serialises the exports that use the library connection.
std::mutex& TravaConexaoFiscora();

// KV_IDF.VERBAS read by the last access-register write; 0 until then.
int VersaoBancoFiscora();

// The library's version in the short form of the maker's libraries; that form of "0.0.0.0" when the
// library carries no version record.
std::string ObtemVersaoFiscora();

// The temporary folder with its trailing delimiter.
std::string ObtemDiretorioTemp();
