// TDbQuery against raw libpq, side by side on the same connection.
// Server: the conninfo given as the first argument after the benchmark flags
// (e.g. "host=/tmp/pg port=5432 dbname=korvel user=postgres"), or else a fresh database of the test
// cluster (start one with `scripts/pgcluster start build/default/pg db`; KORVEL_PG_ENV may name its env file).
// At the end the ratios TDbQuery / raw are printed with their limits (open 1.15, fetch 1.2); on a busy
// machine use --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true (medians are compared).
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/PgHandle.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

TDbConnection* gConn = nullptr;

const char* const kOneRowRaw = "SELECT $1::int4 AS CODIGO, $2::varchar AS NOME, CURRENT_DATE AS DATA";
const char* const kOneRow = "SELECT :CODIGO::int4 AS CODIGO, :NOME::varchar AS NOME, CURRENT_DATE AS DATA";
const char* const kRows = "SELECT CODIGO, NOME, VALOR FROM TP_BENCH ORDER BY CODIGO";

void OpenOneRowRaw(benchmark::State& state) {
    PGconn* c = korvel::test::PgHandle(gConn);
    const Oid types[2] = {23, 1043};
    char code[16];
    int64_t sum = 0;
    int i = 0;
    for (auto _ : state) {
        std::snprintf(code, sizeof code, "%d", ++i);
        const char* values[2] = {code, "NOME"};
        PGresult* r = PQexecParams(c, kOneRowRaw, 2, types, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            break;
        }
        sum += std::atoi(PQgetvalue(r, 0, PQfnumber(r, "codigo"))) + PQgetlength(r, 0, PQfnumber(r, "nome"));
        PQclear(r);
    }
    benchmark::DoNotOptimize(sum);
}

void OpenOneRowQuery(benchmark::State& state) {
    TDbQuery q(gConn);
    q.SQL().Add(kOneRow);
    int64_t sum = 0;
    int i = 0;
    for (auto _ : state) {
        q.ParamByName("CODIGO").SetAsInteger(++i);
        q.ParamByName("NOME").SetAsString("NOME");
        q.Open();
        sum += q.FieldByName("CODIGO").AsInteger() + static_cast<int64_t>(q.FieldByName("NOME").Text().size());
    }
    benchmark::DoNotOptimize(sum);
}

void Fetch10kRaw(benchmark::State& state) {
    PGconn* c = korvel::test::PgHandle(gConn);
    double sum = 0;
    for (auto _ : state) {
        PGresult* r = PQexecParams(c, kRows, 0, nullptr, nullptr, nullptr, nullptr, 0);
        const int fc = PQfnumber(r, "codigo"), fn = PQfnumber(r, "nome"), fv = PQfnumber(r, "valor");
        const int rows = PQntuples(r);
        for (int row = 0; row < rows; ++row) {
            sum += std::strtol(PQgetvalue(r, row, fc), nullptr, 10);
            sum += PQgetisnull(r, row, fn) ? 0 : PQgetlength(r, row, fn);
            sum += std::strtod(PQgetvalue(r, row, fv), nullptr);
        }
        PQclear(r);
    }
    benchmark::DoNotOptimize(sum);
}

void Fetch10kQuery(benchmark::State& state) {
    TDbQuery q(gConn);
    q.SQL().Add(kRows);
    double sum = 0;
    for (auto _ : state) {
        q.Open();
        const TDbField& codigo = q.FieldByName("CODIGO");
        const TDbField& nome = q.FieldByName("NOME");
        const TDbField& valor = q.FieldByName("VALOR");
        for (; !q.Eof(); q.Next()) {
            sum += codigo.AsInteger();
            sum += nome.IsNull() ? 0 : static_cast<double>(nome.Text().size());
            sum += valor.AsFloat();
        }
    }
    benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(OpenOneRowRaw);
BENCHMARK(OpenOneRowQuery);
BENCHMARK(Fetch10kRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(Fetch10kQuery)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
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
    conn.Open();
    conn.ExecSQL("CREATE TEMPORARY TABLE TP_BENCH (CODIGO INT PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(15,2))");
    conn.ExecSQL("INSERT INTO TP_BENCH SELECT g, 'Produto ' || g, g * 1.25 FROM generate_series(1, 10000) g");
    gConn = &conn;

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* raw, double limit) {
        if (const double r = reporter.Ratio(ours, raw); r >= 0) {
            std::printf("%-16s %.3f x raw (limit %.2f) %s\n", ours, r, limit, r <= limit ? "ok" : "OVER");
        }
    };
    ratio("OpenOneRowQuery", "OpenOneRowRaw", 1.15);
    ratio("Fetch10kQuery", "Fetch10kRaw", 1.2);
    benchmark::Shutdown();
    return 0;
}
