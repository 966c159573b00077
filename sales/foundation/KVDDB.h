#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbConnection.h"
#include "sales/foundation/KVUUpSQL.h"

// The general data module: the connection the newer data modules reach the database through.
class TdmGeral {
public:
    TdmGeral();

    TDbConnection Db;
    TDbDataSet qrGeral;
    // Pattern of a cached-update query with its update object, kept for copying.
    TDbDataSet qr_Modelo;
    TKORVELUpdateSQL up_Modelo;

    // Port of a PostgreSQL server; a server given as "host:port" overrides it.
    int PortaPostgreSQL = 5432;

    // Kind 0 Oracle (server:1521:database), 1 PostgreSQL; any other raises "Parâmetro pTipoBanco inválido.".
    void ConectaBanco(int pTipoBanco, const std::string& pServidor, const std::string& pDatabase,
                      const std::string& pUsuario, const std::string& pSenha);
};

TdmGeral& dmGeral();
