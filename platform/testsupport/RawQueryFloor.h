#pragma once

#include "platform/db/SqlScanner.h"
#include "platform/db/StatementObserver.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace korvel::test {

// The floor of a query benchmark: the statement once through raw PQexecParams with text values (types may be
// empty to let the server infer them), every value of every row touched. The row count; errors go to stderr.
inline int RunRawQuery(PGconn* conn, const std::string& sql, const std::vector<const char*>& values,
                       const std::vector<Oid>& types = {}) {
    PGresult* r = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()),
                               types.empty() ? nullptr : types.data(), values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    const int rows = PQntuples(r);
    const int columns = PQnfields(r);
    size_t total = 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            total += static_cast<size_t>(PQgetlength(r, i, j)) + (PQgetisnull(r, i, j) ? 0 : 1);
    benchmark::DoNotOptimize(total);
    PQclear(r);
    return rows;
}

// A floor's statement: a text with :NAMES numbered as $n, each name's value and type given by the two callables, for
// RunRawQuery. It keeps pointers into its own values, so it is neither copied nor moved.
class TRawStatement {
public:
    template <class Value, class Type> TRawStatement(const std::string& pText, Value pValue, Type pType) {
        TParsedSql parsed = ParseSqlParams(pText);
        sql_ = std::move(parsed.Text);
        for (const std::string& n : parsed.Names) {
            values_.push_back(pValue(n));
            types_.push_back(pType(n));
        }
        for (const std::string& v : values_)
            pointers_.push_back(v.c_str());
    }
    TRawStatement(const TRawStatement&) = delete;
    TRawStatement& operator=(const TRawStatement&) = delete;

    // The statement once through RunRawQuery; the row count.
    int Run(PGconn* pConn) const { return RunRawQuery(pConn, sql_, pointers_, types_); }

private:
    std::string sql_;
    std::vector<std::string> values_;
    std::vector<const char*> pointers_;
    std::vector<Oid> types_;
};

// Prepares a statement as the layer sent it (its text and parameter types) under pName on a raw session, as a
// floor replays it; false when the server refuses it, its message on stderr.
inline bool PrepareSent(PGconn* conn, const std::string& pName, const TStatementSent& s) {
    PGresult* r = PQprepare(conn, pName.c_str(), s.Sql.c_str(), static_cast<int>(s.Values.size()),
                            s.Types.empty() ? nullptr : s.Types.data());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "%s", PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

} // namespace korvel::test
