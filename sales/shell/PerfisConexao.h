#pragma once

#include <string>
#include <vector>

// The workstation's named database connections: "aliases.ini" in the configuration folder, one section per
// alias with the keys driver ("PostgreSQL" or "Oracle"), host, port and database.
struct TPerfilConexao {
    std::string Nome;
    std::string Driver;
    std::string Host;
    int Porta = 0;
    std::string Banco;
};

std::string ArquivoPerfisConexao();
// The aliases in the file's order; none when the file is missing or cannot be read.
std::vector<TPerfilConexao> PerfisConexao();
// The alias of that name (ignoring case); false when there is none.
bool LocalizaPerfilConexao(const std::string& pNome, TPerfilConexao& pPerfil);
