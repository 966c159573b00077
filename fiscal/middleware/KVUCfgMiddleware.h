#pragma once

#include <string>

// The back-office database a fiscal service connects to. Kinds: 0 Oracle, 1 PostgreSQL, 2 ODBC,
// 3 OraClient, 255 none.
class TCfgBancodeDados {
public:
    static constexpr int TipoNenhum = 255;

    TCfgBancodeDados();

    int FTipo = TipoNenhum;
    std::string FHost;
    std::string FDatabase;
    std::string FUsuario;
    std::string FSenha;
};

// The middleware configuration document read into objects.
class TCfgMiddleware {
public:
    virtual ~TCfgMiddleware() = default;

    int Id = 0; // cfg_id of the stored row
    bool SomenteLocal = false;
    int WebServicePorta = 8080;
};
