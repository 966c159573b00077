#pragma once

#include "platform/db/DbTransport.h"
#include "platform/db/TDbConnection.h"

#include <string>
#include <vector>

// The workstation's named database connections: "aliases.ini" in the configuration folder, one section per
// alias with the keys driver ("PostgreSQL" or "Oracle"), host, port and database, and the waits of its
// connections: connect_timeout (seconds, 10), keepalives (1 on, 0 off; 1), keepalives_idle (30),
// keepalives_interval (10), keepalives_count (3), statement_timeout (the server's statement time-out in seconds, 120;
// 0 leaves the server's own and sets no bound) and statement_margin (seconds past it before a silent server's
// statement is cancelled and its connection closed, 5). A negative wait keeps the default. Through ODBC (always for
// Oracle; for PostgreSQL with transport=odbc): odbc_driver, the driver's name as registered in odbcinst.ini, or dsn,
// a data source of odbc.ini.
// The waits of a profile that says none: a counter program never waits unbounded on a silent server.
TDbWaits EsperasPadraoPerfil();

struct TPerfilConexao {
    std::string Nome;
    std::string Driver;
    std::string Host;
    int Porta = 0;
    std::string Banco;
    TDbWaits Esperas = EsperasPadraoPerfil();
    std::string Transporte;
    std::string DriverOdbc;
    std::string Dsn;
};

std::string ArquivoPerfisConexao();
// The aliases in the file's order; none when the file is missing or cannot be read.
std::vector<TPerfilConexao> PerfisConexao();
// The alias of that name (ignoring case); false when there is none.
bool LocalizaPerfilConexao(const std::string& pNome, TPerfilConexao& pPerfil);
// The profile's transport, ODBC driver and data source, as the process's connections take them.
TDbTransport TransportePerfil(const TPerfilConexao& pPerfil);
