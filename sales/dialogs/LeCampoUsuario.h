#pragma once

#include <string>

class TDbConnection;

// The text of one column of the KV_USU row of FilUsu and CodUsu; empty when there is no such user. The
// column is a name from the caller's code; anything but a plain identifier is refused. Reads the main
// window's DBGeral unless a connection is given.
std::string LeCampoUsuario(const std::string& FilUsu, const std::string& CodUsu, const std::string& Campo,
                           TDbConnection* pConexao = nullptr);
