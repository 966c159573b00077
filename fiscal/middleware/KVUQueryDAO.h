#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"

#include <memory>
#include <string>

// Walks one query. The descendant creates Query and ends its constructor with Inicia(), which opens it
// (a base constructor cannot reach the descendant's overrides).
class TQueryDAO {
public:
    virtual ~TQueryDAO();
    TQueryDAO(const TQueryDAO&) = delete;
    TQueryDAO& operator=(const TQueryDAO&) = delete;

    TDbConnection* Conn = nullptr; // not owned; kept for descendants
    std::string Path;              // kept for descendants
    std::unique_ptr<TDbQuery> Query;

    // Descendants write their SQL and parameters into Query, then call this, which opens it.
    virtual void AbreQuery();
    virtual void Next();
    virtual void First();
    virtual bool Eof();
    // Closes Query when open.
    virtual void FechaQuery();

protected:
    TQueryDAO() = default;
    void Inicia();
};
