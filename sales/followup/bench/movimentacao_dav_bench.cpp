// The DAV movement screen's DAV query by period over 100 000 seeded DAVs, built and opened through the screen's
// data module, against the same final statement with the same parameters through raw PQexecParams, every row
// fetched, the two taking turns inside each repetition (limit 1.2).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/followup/KVDHIORC.h"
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

// The data module works through gConn and gConn talks to the database behind gDb, so Prepara fills
// the three in this order.
std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TDbConnection> gConn;
std::unique_ptr<TdmHistoricoOrcamento> gDm;

// One Monday-to-Sunday week. kValores holds the same two dates as text for the raw side, so change
// both together or the two sides would query different periods.
TFiltrosMovimentacao Filtros() {
    TFiltrosMovimentacao f;
    f.Periodo = true;
    f.De = EncodeDate(2025, 6, 2);
    f.Ate = EncodeDate(2025, 6, 8);
    return f;
}

// The order INSERT places DAV n at 2024-07-01 plus n times 630 seconds. The first DAV of the week
// in Filtros is therefore n = 46 080 (336 days x 86 400 / 630) and the last is n = 47 039, which
// makes 960 DAVs. Changing the interval or the start date changes how many rows both sides fetch.
void Prepara() {
    gDb = std::make_unique<korvel::test::PgTestDatabase>();
    gConn = std::make_unique<TDbConnection>();
    gConn->SetProviderName("PostgreSQL");
    gConn->SetServer(gDb->Host());
    gConn->SetPort(std::atoi(gDb->Port().c_str()));
    gConn->SetUsername(gDb->User());
    gConn->SetDatabase(gDb->Name());
    gConn->Open();
    // Codes are padded with blanks to six characters, '     1' to '  1000'. The orders below build
    // theirs from n % 1000 + 1 with the same padding, so each one finds its customer.
    gConn->ExecSQL("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, SIGNAT)"
                   " SELECT '002', lpad(n::text, 6, ' '), 'CLIENTE ' || n, 'SOBRENOME', 0, 2"
                   " FROM generate_series(1, 1000) n");
    // This row and the next three are single parents shared by all the seeded orders and items. ON
    // CONFLICT DO NOTHING accepts a database that already has them.
    gConn->ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, NOMUSU, SIGNAT) VALUES ('001', '000090', 'PEDRO',"
                   " 'Pedro', 2) ON CONFLICT DO NOTHING");
    gConn->ExecSQL("INSERT INTO KV_PLA (FILPGT, CODPGT, DESPGT, APEPGT) VALUES ('001', '000009', 'A vista', 'AV')"
                   " ON CONFLICT DO NOTHING");
    gConn->ExecSQL("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, REFBAS, TIPPRO, FATCON, USALOT, MONTAR)"
                   " VALUES ('001', '000009', 'Produto', 'P9', 0, 1, 'F', 'F') ON CONFLICT DO NOTHING");
    gConn->ExecSQL("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, PESBRU, VOLUME)"
                   " VALUES ('001', '000009', '00', 'UN', 'P9', 2, 0.01) ON CONFLICT DO NOTHING");
    // two years: about 960 DAVs a week, one item each
    gConn->ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, PED_EM, DATENT, FLGEST, VLRTOT, VLRFRE,"
                   " VLRDES, FILPGT, CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, PREDAV, SINAL,"
                   " QTDPAR, VLRPAR, SIGNAT)"
                   " SELECT '001', (ARRAY['O','S'])[n % 2 + 1], lpad(n::text, 8, '0'), '002',"
                   " lpad((n % 1000 + 1)::text, 6, ' '), TIMESTAMP '2024-07-01' + (n * interval '630 seconds'),"
                   " TIMESTAMP '2026-07-01', (ARRAY['A','C','E','A'])[n % 7 % 4 + 1], n % 900 + 10.5, 0, 0, '001',"
                   " '000009', '1', '001', '000090', '001', '000090', '001', 1, 'D', n % 3, 2, 10, 1"
                   " FROM generate_series(1, 100000) n");
    // The items are copied from the orders just inserted, so this must come after them. FILCLI =
    // '002' picks the orders of the seeded customers.
    gConn->ExecSQL("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
                   " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
                   " SELECT CODFIL, TIPPED, NUMPED, 1, 1, '001', '000009', '00', 'UN', 2, 5, 5, 'A', 'F', 'F', '1',"
                   " '001', 0, 1 FROM KV_ORC WHERE FILCLI = '002'");
    // Gives the planner statistics on the bulk rows, so both sides are planned from the real table
    // sizes.
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TdmHistoricoOrcamento>(gConn.get());
}

// Keyed by parameter name and read with at(), which throws if the screen's statement gains a
// parameter that is not listed here.
const std::map<std::string, std::string> kValores = {{"DATINI", "2025-06-02"}, {"DATFIM", "2025-06-08"}};

// Lets the data module build the statement but does not open it, then takes its text, so the raw
// side follows any change to the screen's SQL. One type Oid serves every parameter because both
// values are plain dates; a parameter of another kind would need a choice by name.
korvel::test::TRawStatement MontaFloor() {
    gDm->MontaPesquisa(Filtros());
    return {gDm->qrOrcamento.SQL().Text(), [](const std::string& n) { return kValores.at(n); },
            [](const std::string&) { return Oid{1082}; }};
}

// Building the statement is part of each call, so its cost counts on the screen's side. The result
// is true to match the success value that the raw side gives through linhas >= 0.
bool PesquisaUmaVez(const TFiltrosMovimentacao& f) {
    gDm->MontaPesquisa(f);
    gDm->qrOrcamento.Open();
    return true;
}

void PesquisaRun(benchmark::State& state) {
    const TFiltrosMovimentacao filtros = Filtros();
    const korvel::test::TRawStatement f = MontaFloor();
    PGconn* con = korvel::test::PgHandle(gConn);
    int linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return PesquisaUmaVez(filtros); }, [&] { return (linhas = f.Run(con)) >= 0; });
    // The row count of the last opening. PesquisaFloor reports the count from libpq under the same
    // counter name, so a difference between the two shows that they did not do the same work.
    state.counters["linhas"] = gDm->qrOrcamento.RecordCount();
}

// The same pair as PesquisaRun with the two callables swapped, so that here the raw statement is
// the side being measured.
void PesquisaFloor(benchmark::State& state) {
    const TFiltrosMovimentacao filtros = Filtros();
    const korvel::test::TRawStatement f = MontaFloor();
    PGconn* con = korvel::test::PgHandle(gConn);
    int linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return (linhas = f.Run(con)) >= 0; }, [&] { return PesquisaUmaVez(filtros); });
    state.counters["linhas"] = linhas;
}

} // namespace

// Each side takes turns with the other inside each repetition, timed by the wall clock.
BENCHMARK(PesquisaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
// The registered names are the function names, and main looks them up as text in reporter.Ratio.
BENCHMARK(PesquisaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    // Runs before Initialize, which takes the flags it knows out of the command line.
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio of exactly 1.2 still counts as ok. The verdict is only printed: the exit code is 0
    // either way.
    if (const double x = reporter.Ratio("PesquisaRun", "PesquisaFloor"); x > 0)
        std::printf("PesquisaRun %.3f x PesquisaFloor (limit 1.20) %s\n", x, x <= 1.2 ? "ok" : "OVER");
    // Released in reverse order of creation, so that nothing outlives the connection or database
    // it uses.
    gDm.reset();
    gConn.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
