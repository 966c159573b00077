/*
 * Builds connections for Oracle or PostgreSQL from plain texts and leaves opening them to the
 * caller, who owns the returned object. Queries are passed on to TFuncoesUniDAC, so they get the
 * same options as elsewhere in the library.
 */
#include "shared/db/KVUFabricaConexaoUni.h"

#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFuncoesUniDAC.h"

std::unique_ptr<TDbConnection> TFabricaConexaoUni::GetNewConexao(const std::string& pServidor,
                                                                 const std::string& pDataBase,
                                                                 const std::string& pServerType,
                                                                 const std::string& pUserName,
                                                                 const std::string& pPassword) {
    // Held by a unique_ptr from the start, so the exception for an unknown type releases it.
    auto conn = std::make_unique<TDbConnection>();
    conn->SetDatabase(pDataBase);
    conn->SetLoginPrompt(false);
    conn->SetUsername(pUserName);
    conn->SetPassword(pPassword);
    if (pServerType == "ORA") {
        conn->SetProviderName("Oracle");
        // Oracle takes host, port and SID as one text: "srv" and "ORCL" give "srv:1521:ORCL".
        conn->SetServer(pServidor + ":1521:" + pDataBase);
        conn->SpecificOptions().Clear();
        conn->SpecificOptions().SetValue("Oracle.Direct", "True");
    } else if (pServerType == "PG") {
        conn->SetProviderName("PostgreSQL");
        conn->SetDatabase(pDataBase);
        conn->SetServer(pServidor);
        conn->SpecificOptions().Clear();
        conn->SpecificOptions().SetValue("PostgreSQL.Charset", "LATIN1");
        conn->SetPort(5432);
    } else {
        throw TKorvelException("Parâmetro pServerType=" + pServerType + " inválido!");
    }
    return conn;
}

std::string TFabricaConexaoUni::BancoPeloIndice(int pIndiceBanco) {
    switch (pIndiceBanco) {
    case 0:
        return "ORA";
    case 1:
        return "PG";
    default:
        // An unknown index gives an empty text, which GetNewConexao refuses with its exception.
        return "";
    }
}

std::unique_ptr<TDbQuery> TFabricaConexaoUni::GetNewQuery(TDbConnection* pConn) {
    return TFuncoesUniDAC::CriaQuery(pConn);
}
