#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TDbConnection;

// A callback handed the text of every statement a connection sends for the program (ExecSQL, Execute,
// ExecutePrepared) before it goes out; a connection has none by default. The session's own housekeeping
// (opening, preparing, deallocating) is not shown. An empty callback removes the observer.
using TStatementObserver = std::function<void(const std::string& sql)>;
void SetStatementObserver(const TDbConnection& conn, TStatementObserver observer);

// A statement with parameters as it goes out (Execute, ExecutePrepared): its text, the type OIDs of its parameters
// and their values as text, NULL as none. For measuring and tests; a connection has none by default.
struct TStatementSent {
    std::string Sql;
    std::vector<unsigned int> Types;
    std::vector<std::optional<std::string>> Values;
};
using TStatementValuesObserver = std::function<void(const TStatementSent& statement)>;
void SetStatementValuesObserver(const TDbConnection& conn, TStatementValuesObserver observer);
