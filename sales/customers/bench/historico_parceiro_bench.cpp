// The customer history's "Todos os Eventos" of a partner with 50 000 events (sales and their instalments), built by
// the data module's events query and opened, against the same statement text and parameters through raw
// PQexecParams, every row fetched, the two taking turns inside each repetition (limit 1.2).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). The repetitions of the run and its floor are taken in random turns (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/customers/KVDHIPAR.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TDbConnection> gConn;
std::unique_ptr<TdmHistParc> gDm;

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    gConn = std::make_unique<TDbConnection>();
    gConn->SetProviderName("PostgreSQL");
    gConn->SetServer(gDb->Host());
    gConn->SetPort(std::atoi(gDb->Port().c_str()));
    gConn->SetUsername(gDb->User());
    gConn->SetDatabase(gDb->Name());
    gConn->Open();
    gConn->ExecSQL("SELECT carrega_demo_historico_parceiro()");
    gConn->ExecSQL("INSERT INTO KV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, DATHOR, VLRLIQ, VLRNOT, FLGEST, FILCLI,"
                   " CODCLI, FILUSU, CODUSU) SELECT '002', lpad(n::text, 10, '0'), '001', 'D1', lpad(n::text, 6, ' '),"
                   " TIMESTAMP '2026-01-01' + n * INTERVAL '7 minutes', 10 + n % 90, 10 + n % 90,"
                   " (ARRAY['A','Q','C'])[n % 3 + 1], '001', '    48', '001', '000001'"
                   " FROM generate_series(1, 25000) n");
    gConn->ExecSQL("INSERT INTO KV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, FLGEST, VLRPAR, DATVEN, FILUSU, CODUSU)"
                   " SELECT '002', lpad(n::text, 10, '0'), 1, ' 0', (ARRAY['A','P'])[n % 2 + 1], 10 + n % 90,"
                   " TIMESTAMP '2026-02-01' + n * INTERVAL '7 minutes', '001', '000001'"
                   " FROM generate_series(1, 25000) n");
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TdmHistParc>(gConn.get());
    TFiltroHistorico f;
    f.Visao = "EVE";
    f.FilCli = "001";
    f.CodCli = "48";
    gDm->MontaEventos(f);
}

// The events statement with the values its query holds.
korvel::test::TRawStatement MontaFloor() {
    TDbQuery& q = gDm->DimEventos.Query();
    return {q.SQL().Text(), [&](const std::string& n) { return q.ParamByName(n).AsString(); },
            [](const std::string&) { return Oid{1043}; }};
}

bool EventosUmaVez() {
    gDm->DimEventos.Close();
    gDm->DimEventos.Open();
    return true;
}

void EventosRun(benchmark::State& state) {
    const korvel::test::TRawStatement f = MontaFloor();
    PGconn* c = korvel::test::PgHandle(gConn);
    int linhas = 0;
    korvel::test::RunPaired(state, EventosUmaVez, [&] { return (linhas = f.Run(c)) >= 0; });
    state.counters["linhas"] = gDm->DimEventos.RecordCount();
}

void EventosFloor(benchmark::State& state) {
    const korvel::test::TRawStatement f = MontaFloor();
    PGconn* c = korvel::test::PgHandle(gConn);
    int linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return (linhas = f.Run(c)) >= 0; }, EventosUmaVez);
    state.counters["linhas"] = linhas;
}

} // namespace

// Each side takes turns with the other inside each repetition, timed by the wall clock.
BENCHMARK(EventosFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(EventosRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("EventosRun", "EventosFloor"); x > 0)
        std::printf("EventosRun %.3f x EventosFloor (limit 1.20) %s\n", x, x <= 1.2 ? "ok" : "OVER");
    gDm.reset();
    gConn.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
