#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"

#include <memory>
#include <string>

// What the builders of the register file share.
namespace registrosfiscora {

// Runs pCorpo; any error comes out as pPrefixo, CR LF and the cause's message.
template <class F> auto ComPrefixo(const char* pPrefixo, F pCorpo) {
    try {
        return pCorpo();
    } catch (const std::exception& e) {
        throw Exception(std::string(pPrefixo) + "\r\n" + e.what());
    }
}

// A clone of the back-office connection in a transaction of its own, closed when this goes.
class TConexaoPropria {
public:
    explicit TConexaoPropria(TConexaoLojaneBancoDAO* pDB);
    ~TConexaoPropria();
    TConexaoPropria(const TConexaoPropria&) = delete;
    TConexaoPropria& operator=(const TConexaoPropria&) = delete;

    std::unique_ptr<TDbQuery> Query();

    std::unique_ptr<TDbConnection> Conn;
};

} // namespace registrosfiscora
