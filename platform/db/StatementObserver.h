#pragma once

#include <functional>
#include <string>

class TDbConnection;

// A callback handed the text of every statement a connection sends for the program (ExecSQL, Execute,
// ExecutePrepared) before it goes out; a connection has none by default. The session's own housekeeping
// (opening, preparing, deallocating) is not shown. An empty callback removes the observer.
using TStatementObserver = std::function<void(const std::string& sql)>;
void SetStatementObserver(const TDbConnection& conn, TStatementObserver observer);
