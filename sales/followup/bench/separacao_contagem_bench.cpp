// One count of a separation row written through the screen (GravaItem queues it, the event loop runs the one
// committed UPDATE) against the same UPDATE with the same values sent through raw libpq on the same connection,
// committed as well, side by side in one run (limit 1.25).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// (medians are compared).
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/followup/kvfsepme.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/Sessao.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TfrmSeparacaoMer> gTela;
std::string gFilvol, gSequen;
int gVolta = 0;

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    TDbConnection& c = dmGeral().Db;
    c.SetProviderName("PostgreSQL");
    c.SetServer(gDb->Host());
    c.SetPort(std::atoi(gDb->Port().c_str()));
    c.SetUsername(gDb->User());
    c.SetDatabase(gDb->Name());
    c.Open();
    c.ExecSQL("SELECT carrega_demo_separacao()");
    c.ExecSQL("INSERT INTO KV_IVO (FILVOL, FILPED, TIPPED, NUMPED, NUMITE, FLGEST)"
              " VALUES ('001', '001', 'O', '00000170', 1, 'A')");
    c.ExecSQL("ANALYZE KV_IVO");
    TDbQuery q(&c);
    q.SQL().SetText("SELECT FILVOL, SEQUEN FROM KV_IVO WHERE NUMPED = '00000170'");
    q.Open();
    gFilvol = q.FieldByName("FILVOL").AsString();
    gSequen = q.FieldByName("SEQUEN").AsString();
    Sessao().FilialAtual = "001";
    gTela = std::make_unique<TfrmSeparacaoMer>();
}

void ContagemRun(benchmark::State& state) {
    for (auto _ : state) {
        gTela->GravaItem(gFilvol, gSequen, 1 + (++gVolta % 7) * 0.5);
        QCoreApplication::processEvents();
    }
}

void ContagemFloor(benchmark::State& state) {
    PGconn* con = korvel::test::PgHandle(dmGeral().Db);
    const char* sql = "UPDATE KV_IVO SET CONTEM = CASE $1::float8 WHEN 0 THEN NULL ELSE $1::float8 END"
                      " WHERE FILVOL = $2  AND SEQUEN = $3";
    for (auto _ : state) {
        const std::string valor = std::to_string(1 + (++gVolta % 7) * 0.5);
        const char* valores[] = {valor.c_str(), gFilvol.c_str(), gSequen.c_str()};
        PGresult* r = PQexecParams(con, sql, 3, nullptr, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "floor: %s\n", PQresultErrorMessage(r));
        PQclear(r);
    }
}

} // namespace

BENCHMARK(ContagemFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(ContagemRun)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("ContagemRun", "ContagemFloor"); x > 0)
        std::printf("ContagemRun %.3f x ContagemFloor (limit 1.25) %s\n", x, x <= 1.25 ? "ok" : "OVER");
    gTela.reset();
    dmGeral().Db.Close();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
