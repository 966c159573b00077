#pragma once

#include <string>
#include <utility>

class TDbConnection;

// Health checks of the database at login, by the process-wide database kind. They show their messages
// themselves and never raise.

// Oracle: true when the user already has a session of this program on another machine (or the count
// fails). False on other kinds.
bool VerificaAcessoSimultaneo(TDbConnection& pConexao, const std::string& pUsuario);

// The server's version as "select substr(version(),12,3)" gives it ("9.5", "15."); empty when the query
// fails (after showing why).
std::string ObtemVersaoPostgreSQL(TDbConnection& pConexao);
// "9.4", "9.6", "15." ...: 9.4 or any later version.
bool VersaoPostgreSQLAceita(const std::string& pVersao);
// True unless the kind is PostgreSQL and the server is older than 9.4.
bool VerificaVersaoPostgreSQL(TDbConnection& pConexao);

// True when the schema has no invalid objects (Oracle) or disabled triggers (PostgreSQL), or they were
// repaired with the user's consent.
bool VerificaObjetosBanco(TDbConnection& pConexao, bool pPermiteCorrecao);

// Oracle only: whether the statistics of the schema are being gathered; true for other kinds.
bool VerificaEstatisticas(TDbConnection& pConexao, bool pMostraMensagens);

// (server address, database name) of the connection; raises for kinds other than Oracle and PostgreSQL.
std::pair<std::string, std::string> GetConnDatabase(TDbConnection& pConexao);
