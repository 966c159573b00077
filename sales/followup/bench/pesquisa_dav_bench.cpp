// The DAV search by branch and period over 200 000 seeded DAVs, built and opened through the dialog's dataset,
// against the same final statement with the same parameters through raw PQexecParams, every row fetched, side by
// side in one run (limit 1.2).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/followup/KVDLCORD.h"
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
std::unique_ptr<TdmAchaOrd> gDm;

TCriteriosDav Criterios() {
    TCriteriosDav c;
    c.chFilial = true;
    c.Filial = "002";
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
    gConn->ExecSQL("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, SIGNAT)"
                   " SELECT '002', lpad(n::text, 6, ' '), 'CLIENTE ' || n, 'SOBRENOME', 0, 2"
                   " FROM generate_series(1, 1000) n");
    // four branches over two years: about 480 DAVs a branch and week
    gConn->ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, PED_EM, DATENT, FLGEST, VLRTOT,"
                   " TIPENT, FILVEN, CODVEN, APRCLI, COMAND, PREDAV, FLGBON)"
                   " SELECT lpad((n % 4 + 1)::text, 3, '0'), (ARRAY['O','S','P'])[n % 3 + 1], lpad(n::text, 8, '0'),"
                   " '002', lpad((n % 1000 + 1)::text, 6, ' '),"
                   " TIMESTAMP '2024-07-01' + (n * interval '315 seconds'), TIMESTAMP '2026-07-01',"
                   " (ARRAY['A','C','E','A'])[n % 7 % 4 + 1], n % 900 + 10.5, '1', '001', '090', 'A', 'F',"
                   " 'D', 'F' FROM generate_series(1, 200000) n");
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TdmAchaOrd>(gConn.get());
}

bool PesquisaUmaVez() {
    static const TCriteriosDav c = Criterios();
    gDm->MontaPesquisa(c, FiltrosEmVigor(c));
    gDm->qrDin_Pes.Open();
    return true;
}

// The search's statement and values, taken from the data module once.
struct TPesquisaCrua {
    TPesquisaCrua() {
        const TCriteriosDav c = Criterios();
        gDm->MontaPesquisa(c, FiltrosEmVigor(c));
        s = ParseSqlParams(gDm->qrDin_Pes.SQL().Text());
        for (const std::string& n : s.Names) {
            v.push_back(valores.at(n).c_str());
            tipos.push_back(n == "CODFIL" ? 1043 : 1114);
        }
    }
    TParsedSql s;
    const std::map<std::string, std::string> valores = {
        {"CODFIL", "002"}, {"DATINI", "2025-06-02 00:00:00"}, {"DATFIM", "2025-06-08 23:59:59.999"}};
    std::vector<const char*> v;
    std::vector<Oid> tipos;
    int linhas = 0;
};

bool PesquisaCrua() {
    static TPesquisaCrua p;
    p.linhas = korvel::test::RunRawQuery(korvel::test::PgHandle(gConn), p.s.Text, p.v, p.tipos);
    return true;
}

void PesquisaRun(benchmark::State& state) {
    korvel::test::RunPaired(state, PesquisaUmaVez, PesquisaCrua);
    state.counters["linhas"] = gDm->qrDin_Pes.RecordCount();
}

void PesquisaFloor(benchmark::State& state) {
    korvel::test::RunPaired(state, PesquisaCrua, PesquisaUmaVez);
}

} // namespace

// Each side runs the other before each of its calls, timed by the wall clock.
BENCHMARK(PesquisaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(PesquisaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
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
