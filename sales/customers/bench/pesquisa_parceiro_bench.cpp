// The partner search's name start over 200 000 seeded persons against the same statement text with the same
// parameters through raw PQexecParams, every row fetched, the two taking turns inside each repetition (limit 1.3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). The repetitions of the run and its floor are taken in random turns (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVDLCPAR.h"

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
std::unique_ptr<TdmAchaPar> gDm;

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    gConn = std::make_unique<TDbConnection>();
    gConn->SetProviderName("PostgreSQL");
    gConn->SetServer(gDb->Host());
    gConn->SetPort(std::atoi(gDb->Port().c_str()));
    gConn->SetUsername(gDb->User());
    gConn->SetDatabase(gDb->Name());
    gConn->Open();
    gConn->ExecSQL("SELECT carrega_demo_pesquisas()");
    gConn->ExecSQL(
        "INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, FLGTIP, SIGNAT)"
        " SELECT '002', lpad(n::text, 6, '0'),"
        " (ARRAY['MARIA','JOSE','ANA','JOAO','PAULO','CARLA','PEDRO','LUCIA','MARCOS','RITA'])[n % 10 + 1] || ' ' || n,"
        " (ARRAY['SILVA','SOUZA','COSTA','SANTOS','OLIVEIRA','PEREIRA','LIMA'])[n % 7 + 1],"
        " lpad((n * 7)::text, 11, '0'), 0, 2 FROM generate_series(1, 200000) n");
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TdmAchaPar>(gConn.get());
    TFiltroParceiro f;
    f.NomeInicia = "MARIA 12";
    gDm->MontaPesquisa(f, "TV_PAR", false);
}

// The search statement with the values its query holds.
korvel::test::TRawStatement MontaFloor() {
    TDbQuery& q = gDm->qr_par.Query();
    return {q.SQL().Text(), [&](const std::string& n) { return q.ParamByName(n).AsString(); },
            [](const std::string&) { return Oid{1043}; }};
}

bool PesquisaUmaVez() {
    gDm->qr_par.Close();
    gDm->qr_par.Open();
    return true;
}

void PesquisaRun(benchmark::State& state) {
    const korvel::test::TRawStatement f = MontaFloor();
    PGconn* c = korvel::test::PgHandle(gConn);
    int linhas = 0;
    korvel::test::RunPaired(state, PesquisaUmaVez, [&] { return (linhas = f.Run(c)) >= 0; });
    state.counters["linhas"] = gDm->qr_par.RecordCount();
}

void PesquisaFloor(benchmark::State& state) {
    const korvel::test::TRawStatement f = MontaFloor();
    PGconn* c = korvel::test::PgHandle(gConn);
    int linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return (linhas = f.Run(c)) >= 0; }, PesquisaUmaVez);
    state.counters["linhas"] = linhas;
}

} // namespace

// Each side takes turns with the other inside each repetition, timed by the wall clock.
BENCHMARK(PesquisaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(PesquisaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("PesquisaRun", "PesquisaFloor"); x > 0)
        std::printf("PesquisaRun %.3f x PesquisaFloor (limit 1.30) %s\n", x, x <= 1.3 ? "ok" : "OVER");
    gDm.reset();
    gConn.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
