// Writing the Sintegra file from a record view against fetching the same rows with raw libpq, on one
// connection, the two sides taking turns inside each repetition. Server: a fresh database of the test cluster (start
// one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its env file). At the end the ratio is
// printed with its limit (1.3); on a busy machine use
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true (medians are compared).
#include "fiscal/paf/sintegra/KVUArquivoSintegra.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kLinhas = 200000;
const char* const kConsulta = "SELECT LINHA FROM TV_FIS_75 ORDER BY LINHA";

TDbConnection* gConn = nullptr;

bool BuscaUmaVez(benchmark::State& state) {
    PGconn* c = korvel::test::PgHandle(gConn);
    PGresult* r = PQexecParams(c, kConsulta, 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        state.SkipWithError(PQresultErrorMessage(r));
        PQclear(r);
        return false;
    }
    int64_t bytes = 0;
    const int f = PQfnumber(r, "linha");
    for (int row = 0, n = PQntuples(r); row < n; ++row)
        bytes += PQgetlength(r, row, f) + static_cast<unsigned char>(*PQgetvalue(r, row, f));
    PQclear(r);
    benchmark::DoNotOptimize(bytes);
    return true;
}

bool EscreveUmaVez(benchmark::State& state, TDbQuery& q, const std::string& destino) {
    TArquivoSintegra arquivo(destino);
    arquivo.Abre();
    q.Open();
    arquivo.EscreveConsulta(q);
    q.Close();
    arquivo.Fecha();
    if (arquivo.Contadores().Contador(75) != kLinhas) {
        state.SkipWithError("lines missing");
        return false;
    }
    return true;
}

void BuscaLibpq(benchmark::State& state) {
    TTempFile destino("sintegra_bench", ".txt");
    TDbQuery q(gConn);
    q.SQL().Add(kConsulta);
    korvel::test::RunPaired(
        state, [&] { return BuscaUmaVez(state); }, [&] { return EscreveUmaVez(state, q, destino.Path()); });
}

void EscreveArquivo(benchmark::State& state) {
    TTempFile destino("sintegra_bench", ".txt");
    TDbQuery q(gConn);
    q.SQL().Add(kConsulta);
    korvel::test::RunPaired(
        state, [&] { return EscreveUmaVez(state, q, destino.Path()); }, [&] { return BuscaUmaVez(state); });
}

} // namespace

BENCHMARK(BuscaLibpq)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(EscreveArquivo)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    conn.SetServer(db.Host());
    conn.SetPort(std::stoi(db.Port()));
    conn.SetUsername(db.User());
    conn.SetDatabase(db.Name());
    conn.Open();
    // The products of record 75 of this connection, one line each.
    conn.ExecSQL("INSERT INTO TW_INV_FIS (SESSION_ID, CODFIL, DATINI, DATFIM) "
                 "VALUES (USERENV('SESSIONID'), '001', DATE '2026-01-01', DATE '2026-01-31')");
    conn.ExecSQL("INSERT INTO TW_FIS_75 (SESSION_ID, CODFIL, DATAOK, FILMAT, CODMAT, CODCOR, CODTAM, CODIGO, UNIDAD, "
                 "PERIPI, PERICM, TIPPRO, BASSUB) SELECT USERENV('SESSIONID'), '001', DATE '2026-01-10', '001', "
                 "lpad(g::text, 6, '0'), '1', '1', '001' || lpad(g::text, 10, '0') || ' ', 'UN    ', 0, 17, '0', 0 "
                 "FROM generate_series(1, " +
                 std::to_string(kLinhas) + ") g");
    conn.ExecSQL("ANALYZE TW_FIS_75");
    gConn = &conn;

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("EscreveArquivo", "BuscaLibpq"); r >= 0) {
        std::printf("%-16s %.3f x raw (limit 1.30) %s\n", "EscreveArquivo", r, r <= 1.3 ? "ok" : "OVER");
    }
    benchmark::Shutdown();
    return 0;
}
