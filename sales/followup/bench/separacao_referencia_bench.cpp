// The reference of a bar code on a catalogue of 200 000 grade cells with bar codes, through the separation screen
// (ObtemReferencia) against the same statement, prepared once, and value through raw PQexecPrepared on the same
// connection, side by side in one run, each side taking turns with the other call by call (limit 1.2).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). The two take turns (random interleaving); on a busy machine use --benchmark_repetitions=3 (medians are
// compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/followup/kvfsepme.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TfrmSeparacaoMer> gTela;
std::vector<std::string> gCodigos;
size_t gVolta = 0;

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
    c.ExecSQL("SELECT gera_catalogo_dav(200000)");
    c.ExecSQL("INSERT INTO KV_EAN (CODEAN, FILMAT, CODMAT, CODCOR, CODTAM) SELECT '79' || LPAD(CAST(ROW_NUMBER()"
              " OVER (ORDER BY CODMAT, CODCOR, CODTAM) AS VARCHAR), 11, '0'), FILMAT, CODMAT, CODCOR, CODTAM"
              " FROM KV_GRA WHERE FILMAT = '002'");
    c.ExecSQL("ANALYZE");
    TDbQuery q(&c);
    q.SQL().SetText("SELECT CODEAN FROM KV_EAN WHERE CODEAN LIKE '79%' ORDER BY CODEAN LIMIT 1000");
    for (q.Open(); !q.Eof(); q.Next())
        gCodigos.push_back(q.FieldByName("CODEAN").AsString());
    gTela = std::make_unique<TfrmSeparacaoMer>();
}

bool ReferenciaUmaVez() {
    benchmark::DoNotOptimize(gTela->ObtemReferencia(gCodigos[++gVolta % gCodigos.size()]));
    return true;
}

// The statement prepared on the first call.
bool ReferenciaCru(benchmark::State& state) {
    static const TParsedSql sql = ParseSqlParams(TdmSeparacaoMer::SqlReferencia());
    static PGconn* con = nullptr;
    const int n = static_cast<int>(sql.Names.size());
    if (!con) {
        con = korvel::test::PgHandle(dmGeral().Db);
        PQclear(PQprepare(con, "referencia", sql.Text.c_str(), n, nullptr));
    }
    const std::string& codigo = gCodigos[++gVolta % gCodigos.size()];
    std::vector<const char*> valores(sql.Names.size(), codigo.c_str());
    PGresult* r = PQexecPrepared(con, "referencia", n, valores.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        state.SkipWithError(PQresultErrorMessage(r));
    benchmark::DoNotOptimize(PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : nullptr);
    PQclear(r);
    return ok;
}

void ReferenciaRun(benchmark::State& state) {
    korvel::test::RunPaired(state, ReferenciaUmaVez, [&] { return ReferenciaCru(state); });
}

void ReferenciaFloor(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return ReferenciaCru(state); }, ReferenciaUmaVez);
}

} // namespace

// Each side runs the other before each of its calls and is timed by the wall clock: the program mostly waits for the
// server, whose work its CPU time misses.
BENCHMARK(ReferenciaFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(ReferenciaRun)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("ReferenciaRun", "ReferenciaFloor"); x > 0)
        std::printf("ReferenciaRun %.3f x ReferenciaFloor (limit 1.20) %s\n", x, x <= 1.2 ? "ok" : "OVER");
    gTela.reset();
    dmGeral().Db.Close();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
