#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/RunWith.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"

#include <memory>
#include <string>

// What the builders of the register file share.
namespace registrosfiscora {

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
