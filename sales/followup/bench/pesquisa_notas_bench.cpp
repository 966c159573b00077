// The issued-document search by branch and period over 300 000 seeded sales, built and opened through the
// search's data module, against the same final statement with the same parameters through raw PQexecParams, every
// row fetched, the two taking turns inside each repetition (limit 1.2).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/followup/KVDLCNOT.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TDbConnection> gConn;
std::unique_ptr<TdmLocalizaNF> gDm;

TCriteriosNota Criterios() {
    TCriteriosNota c;
    c.Documento = true;
    c.FilDoc = "002";
    c.Periodo = true;
    c.DataInicial = EncodeDate(2025, 6, 2);
    c.DataFinal = EncodeDate(2025, 6, 8);
    return c;
}

void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    gConn = std::make_unique<TDbConnection>();
    gConn->SetProviderName("PostgreSQL");
    gConn->SetServer(gDb->Host());
    gConn->SetPort(std::atoi(gDb->Port().c_str()));
    gConn->SetUsername(gDb->User());
    gConn->SetDatabase(gDb->Name());
    gConn->Open();
    gConn->ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU) VALUES ('001', '000090', 'VENDEDOR')");
    gConn->ExecSQL("INSERT INTO TD_NAT (CODTAB, NATURE, TIPNAT) VALUES (51, 'Venda de mercadoria', 'V')");
    gConn->ExecSQL("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, SIGNAT)"
                   " SELECT '002', lpad(n::text, 6, ' '), 'CLIENTE ' || n, 'SOBRENOME', 0, 2"
                   " FROM generate_series(1, 1000) n");
    // four branches over two years: about 720 sales a branch and week
    gConn->ExecSQL("INSERT INTO KV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, MODNOT, DATHOR, FILVEN, CODVEN,"
                   " FILCLI, CODCLI, CODNAT, VLRNOT, VLRLIQ, FLGEST, FLGEXT)"
                   " SELECT lpad((n % 4 + 1)::text, 3, '0'), lpad(n::text, 10, ' '), '001', '1 ',"
                   " lpad((n % 999999)::text, 6, ' '), n / 999999 + 1, '55',"
                   " TIMESTAMP '2024-07-01' + (n * interval '210 seconds'), '001', '000090',"
                   " '002', lpad((n % 1000 + 1)::text, 6, ' '), 51, n % 900 + 10.5, n % 900 + 10.5,"
                   " (ARRAY['A','C','Q'])[n % 3 + 1], 'F' FROM generate_series(1, 300000) n");
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TdmLocalizaNF>(gConn.get());
}

const std::map<std::string, std::string> kValores = {
    {"CODFIL", "002"}, {"DATINI", "2025-06-02 00:00:00"}, {"DATFIM", "2025-06-08 23:59:59.999"}};

korvel::test::TRawStatement MontaFloor() {
    gDm->MontaPesquisa(Criterios(), std::string());
    return {gDm->qr_DinLocalizaNF.SQL().Text(), [](const std::string& n) { return kValores.at(n); },
            [](const std::string& n) { return n == "CODFIL" ? Oid{1043} : Oid{1114}; }};
}

bool PesquisaUmaVez(const TCriteriosNota& c) {
    gDm->MontaPesquisa(c, std::string());
    gDm->qr_DinLocalizaNF.Open();
    return true;
}

void PesquisaRun(benchmark::State& state) {
    const TCriteriosNota c = Criterios();
    const korvel::test::TRawStatement f = MontaFloor();
    PGconn* con = korvel::test::PgHandle(gConn);
    int linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return PesquisaUmaVez(c); }, [&] { return (linhas = f.Run(con)) >= 0; });
    state.counters["linhas"] = gDm->qr_DinLocalizaNF.RecordCount();
}

void PesquisaFloor(benchmark::State& state) {
    const TCriteriosNota c = Criterios();
    const korvel::test::TRawStatement f = MontaFloor();
    PGconn* con = korvel::test::PgHandle(gConn);
    int linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return (linhas = f.Run(con)) >= 0; }, [&] { return PesquisaUmaVez(c); });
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
        std::printf("PesquisaRun %.3f x PesquisaFloor (limit 1.20) %s\n", x, x <= 1.2 ? "ok" : "OVER");
    gDm.reset();
    gConn.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
