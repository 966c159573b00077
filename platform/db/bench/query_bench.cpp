// TDbQuery against raw libpq, side by side on the same connection.
// Server: the conninfo given as the first argument after the benchmark flags
// (e.g. "host=/tmp/pg port=5432 dbname=korvel user=postgres"), or else a fresh database of the test
// cluster (start one with `scripts/pgcluster start build/default/pg db`; KORVEL_PG_ENV may name its env file).
// At the end the ratios TDbQuery / raw are printed with their limits (open 1.15, fetch 1.2); the repetitions run
// interleaved in random order, and on a busy machine use --benchmark_repetitions=5 (medians are compared).
// The same statements run over the ODBC transport against raw ODBC calls on the transport's own session (limit 1.2),
// through the PostgreSQL ODBC driver of the build folder's odbcinst.ini (ODBCSYSINI, KORVEL_BENCH_ODBC_DRIVER
// override); each pair's sides take turns (RunPaired). The ratio ODBC / libpq is printed beside them for
// information.
#include "platform/db/OdbcDriver.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace {

TDbConnection* gConn = nullptr;
TDbConnection* gOdbc = nullptr;
SQLHDBC gRawOdbc = SQL_NULL_HDBC;

const char* const kOneRowRaw = "SELECT $1::int4 AS CODIGO, $2::varchar AS NOME, CURRENT_DATE AS DATA";
const char* const kOneRow = "SELECT :CODIGO::int4 AS CODIGO, :NOME::varchar AS NOME, CURRENT_DATE AS DATA";
const char* const kRows = "SELECT CODIGO, NOME, VALOR FROM TP_BENCH ORDER BY CODIGO";
// The one-row statement as the ODBC transport sends it to PostgreSQL (markers cast to the bound types).
const char* const kOneRowOdbcRaw = "SELECT ?::pg_catalog.int4::int4 AS CODIGO, ?::pg_catalog.varchar::varchar AS NOME, "
                                   "CURRENT_DATE AS DATA";

std::basic_string<SQLWCHAR> Wide(const char* s) {
    std::basic_string<SQLWCHAR> w;
    for (; *s; ++s)
        w.push_back(static_cast<unsigned char>(*s));
    return w;
}

// A text read as UTF-16 in the program's UTF-8, as the transport hands it over.
const std::string& Utf8(const SQLWCHAR* w, size_t n, std::string& out) {
    out.clear();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = w[i];
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < n && w[i + 1] >= 0xdc00 && w[i + 1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (w[++i] - 0xdc00);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

// A described column's name against an ASCII name, case aside.
bool SameName(const SQLWCHAR* w, SQLSMALLINT len, const char* n) {
    SQLSMALLINT i = 0;
    for (; i < len && n[i]; ++i)
        if (std::tolower(static_cast<int>(w[i] < 128 ? w[i] : 0)) != n[i])
            return false;
    return i == len && n[i] == 0;
}

bool OdbcOk(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

std::string OdbcError(SQLSMALLINT type, SQLHANDLE h) {
    SQLCHAR state[6] = {}, text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len);
    return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
}

class TOneRowRaw {
public:
    explicit TOneRowRaw(benchmark::State& state) : state_(state) {}
    ~TOneRowRaw() { benchmark::DoNotOptimize(sum_); }
    TOneRowRaw(const TOneRowRaw&) = delete;
    TOneRowRaw& operator=(const TOneRowRaw&) = delete;

    bool operator()() {
        std::snprintf(code_, sizeof code_, "%d", ++i_);
        const char* values[2] = {code_, "NOME"};
        PGresult* r = PQexecParams(c_, kOneRowRaw, 2, types_, values, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            state_.SkipWithError(PQresultErrorMessage(r));
        else
            sum_ += std::atoi(PQgetvalue(r, 0, PQfnumber(r, "codigo"))) + PQgetlength(r, 0, PQfnumber(r, "nome"));
        PQclear(r);
        return ok;
    }

private:
    benchmark::State& state_;
    PGconn* c_ = korvel::test::PgHandle(gConn);
    const Oid types_[2] = {23, 1043};
    char code_[16] = {};
    int64_t sum_ = 0;
    int i_ = 0;
};

// The one-row query through TDbQuery, on either transport's connection.
class TOneRowQuery {
public:
    explicit TOneRowQuery(TDbConnection* pConn) : q_(pConn) { q_.SQL().Add(kOneRow); }
    ~TOneRowQuery() { benchmark::DoNotOptimize(sum_); }
    TOneRowQuery(const TOneRowQuery&) = delete;
    TOneRowQuery& operator=(const TOneRowQuery&) = delete;

    bool operator()() {
        q_.ParamByName("CODIGO").SetAsInteger(++i_);
        q_.ParamByName("NOME").SetAsString("NOME");
        q_.Open();
        sum_ += q_.FieldByName("CODIGO").AsInteger() + static_cast<int64_t>(q_.FieldByName("NOME").Text().size());
        return true;
    }

private:
    TDbQuery q_;
    int64_t sum_ = 0;
    int i_ = 0;
};

// The one-row pairs take turns: a single round trip is short enough for a busy machine to tilt whole repetitions.
void OpenOneRowRaw(benchmark::State& state) {
    TOneRowRaw raw(state);
    TOneRowQuery query(gConn);
    korvel::test::RunPaired(
        state, [&] { return raw(); }, [&] { return query(); });
}

void OpenOneRowQuery(benchmark::State& state) {
    TOneRowRaw raw(state);
    TOneRowQuery query(gConn);
    korvel::test::RunPaired(
        state, [&] { return query(); }, [&] { return raw(); });
}

bool Fetch10kRawUmaVez(double& sum) {
    PGconn* c = korvel::test::PgHandle(gConn);
    PGresult* r = PQexecParams(c, kRows, 0, nullptr, nullptr, nullptr, nullptr, 0);
    const int fc = PQfnumber(r, "codigo"), fn = PQfnumber(r, "nome"), fv = PQfnumber(r, "valor");
    const int rows = PQntuples(r);
    for (int row = 0; row < rows; ++row) {
        sum += std::strtol(PQgetvalue(r, row, fc), nullptr, 10);
        sum += PQgetisnull(r, row, fn) ? 0 : PQgetlength(r, row, fn);
        sum += std::strtod(PQgetvalue(r, row, fv), nullptr);
    }
    PQclear(r);
    return true;
}

// The 10 000 rows read through TDbQuery, on either transport's connection.
class TFetch10kQuery {
public:
    explicit TFetch10kQuery(TDbConnection* pConn) : q_(pConn) { q_.SQL().Add(kRows); }
    ~TFetch10kQuery() { benchmark::DoNotOptimize(sum_); }
    TFetch10kQuery(const TFetch10kQuery&) = delete;
    TFetch10kQuery& operator=(const TFetch10kQuery&) = delete;

    bool operator()() {
        q_.Open();
        const TDbField& codigo = q_.FieldByName("CODIGO");
        const TDbField& nome = q_.FieldByName("NOME");
        const TDbField& valor = q_.FieldByName("VALOR");
        for (; !q_.Eof(); q_.Next()) {
            sum_ += codigo.AsInteger();
            sum_ += nome.IsNull() ? 0 : static_cast<double>(nome.Text().size());
            sum_ += valor.AsFloat();
        }
        return true;
    }

private:
    TDbQuery q_;
    double sum_ = 0;
};

void Fetch10kRaw(benchmark::State& state) {
    double sum = 0;
    TFetch10kQuery query(gConn);
    korvel::test::RunPaired(
        state, [&] { return Fetch10kRawUmaVez(sum); }, [&] { return query(); });
    benchmark::DoNotOptimize(sum);
}

void Fetch10kQuery(benchmark::State& state) {
    double sum = 0;
    TFetch10kQuery query(gConn);
    korvel::test::RunPaired(
        state, [&] { return query(); }, [&] { return Fetch10kRawUmaVez(sum); });
    benchmark::DoNotOptimize(sum);
}

// The floors over ODBC: the same statements through the driver manager's own calls, with bound parameters and
// bound columns of the C types the ODBC transport asks for (texts as UTF-16, turned into UTF-8 as the transport hands
// them over; numbers as characters); the one-row floor finds its columns by name in the driver's description and
// fetches to the end of the result, as a query must to know it holds no other row.
class TOneRowOdbcRaw {
public:
    explicit TOneRowOdbcRaw(benchmark::State& state) : state_(state) { SQLAllocHandle(SQL_HANDLE_STMT, gRawOdbc, &h_); }
    ~TOneRowOdbcRaw() {
        SQLFreeHandle(SQL_HANDLE_STMT, h_);
        benchmark::DoNotOptimize(sum_);
    }
    TOneRowOdbcRaw(const TOneRowOdbcRaw&) = delete;
    TOneRowOdbcRaw& operator=(const TOneRowOdbcRaw&) = delete;

    bool operator()() {
        std::snprintf(code_, sizeof code_, "%d", ++i_);
        indCode_ = SQL_NTS;
        SQLBindParameter(h_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTEGER, 10, 0, code_, 0, &indCode_);
        SQLBindParameter(h_, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, nome_.size(), 0,
                         const_cast<SQLWCHAR*>(nome_.data()), indNome_, &indNome_);
        if (!OdbcOk(SQLExecDirectW(h_, const_cast<SQLWCHAR*>(sql_.data()), static_cast<SQLINTEGER>(sql_.size())))) {
            state_.SkipWithError(OdbcError(SQL_HANDLE_STMT, h_).c_str());
            return false;
        }
        // The columns found by name in the driver's description, as the libpq floor finds them with PQfnumber.
        SQLSMALLINT ncols = 0;
        SQLNumResultCols(h_, &ncols);
        SQLUSMALLINT colCodigo = 0, colNome = 0, colData = 0;
        for (SQLSMALLINT c = 1; c <= ncols; ++c) {
            SQLWCHAR name[64];
            SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeColW(h_, static_cast<SQLUSMALLINT>(c), name, 64, &len, &type, &size, &digits, &nullable);
            const auto is = [&](const char* n) { return SameName(name, len, n); };
            SQLUSMALLINT& col = is("codigo") ? colCodigo : is("nome") ? colNome : colData;
            col = static_cast<SQLUSMALLINT>(c);
        }
        SQLBindCol(h_, colCodigo, SQL_C_CHAR, codigo_, sizeof codigo_, &ind_[0]);
        SQLBindCol(h_, colNome, SQL_C_WCHAR, nomeLido_, sizeof nomeLido_, &ind_[1]);
        SQLBindCol(h_, colData, SQL_C_CHAR, data_, sizeof data_, &ind_[2]);
        while (OdbcOk(SQLFetch(h_)))
            sum_ +=
                std::atoi(codigo_) +
                static_cast<int64_t>(Utf8(nomeLido_, static_cast<size_t>(ind_[1]) / sizeof(SQLWCHAR), texto_).size());
        SQLCloseCursor(h_);
        return true;
    }

private:
    benchmark::State& state_;
    SQLHSTMT h_ = SQL_NULL_HSTMT;
    const std::basic_string<SQLWCHAR> sql_ = Wide(kOneRowOdbcRaw);
    const std::basic_string<SQLWCHAR> nome_ = Wide("NOME");
    char code_[16] = {};
    char codigo_[64] = {};
    SQLWCHAR nomeLido_[82] = {};
    std::string texto_;
    char data_[64] = {};
    SQLLEN indCode_ = 0, indNome_ = static_cast<SQLLEN>(nome_.size() * sizeof(SQLWCHAR)), ind_[3] = {};
    int64_t sum_ = 0;
    int i_ = 0;
};

void OpenOneRowOdbcRaw(benchmark::State& state) {
    TOneRowOdbcRaw raw(state);
    TOneRowQuery query(gOdbc);
    korvel::test::RunPaired(
        state, [&] { return raw(); }, [&] { return query(); });
}

void OpenOneRowOdbcQuery(benchmark::State& state) {
    TOneRowOdbcRaw raw(state);
    TOneRowQuery query(gOdbc);
    korvel::test::RunPaired(
        state, [&] { return query(); }, [&] { return raw(); });
}

class TFetch10kOdbcRaw {
public:
    explicit TFetch10kOdbcRaw(benchmark::State& state) : state_(state) {
        SQLAllocHandle(SQL_HANDLE_STMT, gRawOdbc, &h_);
    }
    ~TFetch10kOdbcRaw() {
        SQLFreeHandle(SQL_HANDLE_STMT, h_);
        benchmark::DoNotOptimize(sum_);
    }
    TFetch10kOdbcRaw(const TFetch10kOdbcRaw&) = delete;
    TFetch10kOdbcRaw& operator=(const TFetch10kOdbcRaw&) = delete;

    bool operator()() {
        SQLSetStmtAttr(h_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlock), 0);
        SQLSetStmtAttr(h_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
        if (!OdbcOk(SQLExecDirectW(h_, const_cast<SQLWCHAR*>(sql_.data()), static_cast<SQLINTEGER>(sql_.size())))) {
            state_.SkipWithError(OdbcError(SQL_HANDLE_STMT, h_).c_str());
            return false;
        }
        SQLBindCol(h_, 1, SQL_C_CHAR, codigo_.data(), 64, indC_.data());
        SQLBindCol(h_, 2, SQL_C_WCHAR, nome_.data(), 82 * sizeof(SQLWCHAR), indN_.data());
        SQLBindCol(h_, 3, SQL_C_CHAR, valor_.data(), 64, indV_.data());
        while (OdbcOk(SQLFetch(h_))) {
            for (SQLULEN row = 0; row < fetched_; ++row) {
                sum_ += std::strtol(codigo_.data() + 64 * row, nullptr, 10);
                sum_ += indN_[row] == SQL_NULL_DATA
                            ? 0
                            : static_cast<double>(Utf8(nome_.data() + 82 * row,
                                                       static_cast<size_t>(indN_[row]) / sizeof(SQLWCHAR), texto_)
                                                      .size());
                sum_ += std::strtod(valor_.data() + 64 * row, nullptr);
            }
        }
        SQLCloseCursor(h_);
        return true;
    }

private:
    static constexpr SQLULEN kBlock = 256;
    benchmark::State& state_;
    SQLHSTMT h_ = SQL_NULL_HSTMT;
    const std::basic_string<SQLWCHAR> sql_ = Wide(kRows);
    std::vector<char> codigo_ = std::vector<char>(64 * kBlock), valor_ = std::vector<char>(64 * kBlock);
    std::vector<SQLWCHAR> nome_ = std::vector<SQLWCHAR>(82 * kBlock);
    std::vector<SQLLEN> indC_ = std::vector<SQLLEN>(kBlock), indN_ = std::vector<SQLLEN>(kBlock),
                        indV_ = std::vector<SQLLEN>(kBlock);
    std::string texto_;
    SQLULEN fetched_ = 0;
    double sum_ = 0;
};

void Fetch10kOdbcRaw(benchmark::State& state) {
    TFetch10kOdbcRaw raw(state);
    TFetch10kQuery query(gOdbc);
    korvel::test::RunPaired(
        state, [&] { return raw(); }, [&] { return query(); });
}

void Fetch10kOdbcQuery(benchmark::State& state) {
    TFetch10kOdbcRaw raw(state);
    TFetch10kQuery query(gOdbc);
    korvel::test::RunPaired(
        state, [&] { return query(); }, [&] { return raw(); });
}

} // namespace

BENCHMARK(OpenOneRowRaw)->UseManualTime();
BENCHMARK(OpenOneRowQuery)->UseManualTime();
BENCHMARK(Fetch10kRaw)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(Fetch10kQuery)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(OpenOneRowOdbcRaw)->UseManualTime();
BENCHMARK(OpenOneRowOdbcQuery)->UseManualTime();
BENCHMARK(Fetch10kOdbcRaw)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(Fetch10kOdbcQuery)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::unique_ptr<korvel::test::PgTestDatabase> scratch;
    TDbConnection conn;
    if (argc > 1) {
        char* err = nullptr;
        PQconninfoOption* opts = PQconninfoParse(argv[1], &err);
        if (!opts) {
            std::fprintf(stderr, "conninfo: %s\n", err ? err : "invalid");
            PQfreemem(err);
            return 2;
        }
        for (PQconninfoOption* o = opts; o->keyword; ++o) {
            if (!o->val)
                continue;
            const std::string k = o->keyword, v = o->val;
            if (k == "host" || k == "hostaddr")
                conn.SetServer(v);
            else if (k == "port")
                conn.SetPort(std::atoi(v.c_str()));
            else if (k == "dbname")
                conn.SetDatabase(v);
            else if (k == "user")
                conn.SetUsername(v);
            else if (k == "password")
                conn.SetPassword(v);
        }
        PQconninfoFree(opts);
    } else {
        scratch = std::make_unique<korvel::test::PgTestDatabase>();
        conn.SetServer(scratch->Host());
        conn.SetPort(std::atoi(scratch->Port().c_str()));
        conn.SetUsername(scratch->User());
        conn.SetDatabase(scratch->Name());
    }
    // As the counter programs' connections: every statement waited on within the client's bound.
    TDbWaits esperas;
    esperas.StatementTimeout = 120;
    conn.SetWaits(esperas);
    conn.Open();
    // A table of its own, not a temporary one: the ODBC sessions read it too.
    conn.ExecSQL("DROP TABLE IF EXISTS TP_BENCH");
    conn.ExecSQL("CREATE TABLE TP_BENCH (CODIGO INT PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(15,2))");
    conn.ExecSQL("INSERT INTO TP_BENCH SELECT g, 'Produto ' || g, g * 1.25 FROM generate_series(1, 10000) g");
    gConn = &conn;

    ::setenv("ODBCSYSINI", KORVEL_BINARY_DIR "/odbc", 0);
    const char* named = std::getenv("KORVEL_BENCH_ODBC_DRIVER");
    const std::string driver = named && *named ? named : "KorvelPostgreSQL";
    TDbConnection odbc;
    odbc.SetServer(conn.Server());
    odbc.SetPort(conn.Port());
    odbc.SetDatabase(conn.Database());
    odbc.SetUsername(conn.Username());
    odbc.SetPassword(conn.Password());
    odbc.SpecificOptions().SetValue("transport", "odbc");
    odbc.SpecificOptions().SetValue("odbc_driver", driver);
    odbc.Open();
    gOdbc = &odbc;
    // The floors' statements go through the same ODBC session as the transport's, as the libpq floors share theirs.
    gRawOdbc = static_cast<SQLHDBC>(OdbcConnectionHandle(odbc.Driver()));
    if (gRawOdbc == SQL_NULL_HDBC)
        return 2;

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* raw, double limit) {
        if (const double r = reporter.Ratio(ours, raw); r >= 0) {
            std::printf("%-16s %.3f x raw (limit %.2f) %s\n", ours, r, limit, r <= limit ? "ok" : "OVER");
        }
    };
    ratio("OpenOneRowQuery", "OpenOneRowRaw", 1.15);
    ratio("Fetch10kQuery", "Fetch10kRaw", 1.2);
    ratio("OpenOneRowOdbcQuery", "OpenOneRowOdbcRaw", 1.2);
    ratio("Fetch10kOdbcQuery", "Fetch10kOdbcRaw", 1.2);
    // For information: the ODBC transport against the libpq driver.
    for (const auto& [odbcName, pgName] :
         {std::pair{"OpenOneRowOdbcQuery", "OpenOneRowQuery"}, std::pair{"Fetch10kOdbcQuery", "Fetch10kQuery"}})
        if (const double r = reporter.TimeRatio(odbcName, pgName); r >= 0)
            std::printf("%-16s %.3f x libpq (information)\n", odbcName, r);
    conn.ExecSQL("DROP TABLE TP_BENCH");
    benchmark::Shutdown();
    return 0;
}
