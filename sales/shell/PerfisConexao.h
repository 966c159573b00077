#pragma once

#include "platform/db/DbTransport.h"
#include "platform/db/TDbConnection.h"

#include <string>
#include <vector>

// The workstation's named database connections: "aliases.ini" in the configuration folder, one section per
// alias with the keys driver ("PostgreSQL" or "Oracle"), host, port and database, and the waits of its
// connections: connect_timeout (seconds, 10), keepalives (1 on, 0 off; 1), keepalives_idle (30),
// keepalives_interval (10) and keepalives_count (3). A negative wait keeps the default. Through ODBC (always for
// Oracle; for PostgreSQL with transport=odbc): odbc_driver, the driver's name as registered in odbcinst.ini, or dsn,
// a data source of odbc.ini.
struct TPerfilConexao {
    std::string Nome;
    std::string Driver;
    std::string Host;
    int Porta = 0;
    std::string Banco;
    TDbWaits Esperas;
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
