#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/rtl/TStringList.h"

// Several statements separated by semicolons, run one after the other without parameters.
// The first one the server refuses stops the run with its error; those before it stay done.
class TDbScript {
public:
    explicit TDbScript(TDbConnection* conn = nullptr) : conn_(conn) {}

    TDbConnection* Connection() const noexcept { return conn_; }
    void SetConnection(TDbConnection* conn) noexcept { conn_ = conn; }
    TStringList& SQL() noexcept { return sql_; }

    void Execute();

private:
    TDbConnection* conn_;
    TStringList sql_;
};
