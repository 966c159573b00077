// The separation list over 20 000 seeded open separation rows (10 000 DAV items and 10 000 invoice items), built and
// opened through the screen's data module, against the same union statement with the same values through raw
// PQexecParams, every row fetched, the two taking turns inside each repetition (limit 1.3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 (medians are compared).
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/followup/KVDIMPSEP.h"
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

// Declared in order of dependency: the connection opens on the database, and the data module works
// through the connection.
std::unique_ptr<korvel::test::PgTestDatabase> gDb;
std::unique_ptr<TDbConnection> gConn;
std::unique_ptr<TdmIMPSEP> gDm;

// Every row of branch 001 of the partner's documents.
TFiltrosIMPSEP Filtros() {
    TFiltrosIMPSEP f;
    f.Parceiro = true;
    f.FilPar = "001";
    f.CodPar = "9";
    return f;
}

// Order matters here: the connection must be open before the seed, and the items are selected from
// the documents inserted just before them.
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
                   " VALUES ('001', '     9', 'CLIENTE', 'DA SEPARACAO', 0, 2)");
    gConn->ExecSQL("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT, REFBAS, TIPPRO, FATCON, USALOT, MONTAR)"
                   " SELECT '001', lpad(n::text, 6, '0'), 'Produto ' || n, 'P' || n, 0, 1, 'F', 'F'"
                   " FROM generate_series(1, 200) n");
    gConn->ExecSQL("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO)"
                   " SELECT '001', lpad(n::text, 6, '0'), '00', 'UN', 'P' || n FROM generate_series(1, 200) n");
    // 2 000 DAVs and 2 000 invoices of five items each, every item with an open row, some partly counted
    gConn->ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, PED_EM, FLGEST, VLRTOT, VLRFRE,"
                   " VLRDES, TIPENT, PREDAV, SIGNAT)"
                   " SELECT '001', 'O', lpad(n::text, 8, '0'), '001', '     9', TIMESTAMP '2026-01-01', 'A', 10, 0,"
                   " 0, '1', 'D', 1 FROM generate_series(1, 2000) n");
    // The product code cycles through the 200 seeded products: DAV 1, item 1 gives (5 + 1) % 200 +
    // 1 = 7, code '000007', and DAV 39, item 5 gives 200 % 200 + 1 = 1, code '000001'. The result
    // stays within 1 to 200, so each item finds its product.
    gConn->ExecSQL("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
                   " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, DATINC, SIGNAT)"
                   " SELECT ORC.CODFIL, ORC.TIPPED, ORC.NUMPED, i, i, '001', lpad(((n * 5 + i) % 200 + 1)::text, 6,"
                   " '0'), '00', 'UN', 5, 1, 1, 'A', 'F', 'F', '1', '001', 0, TIMESTAMP '2026-01-01', 1"
                   " FROM KV_ORC ORC, generate_series(1, 5) i, LATERAL (SELECT CAST(ORC.NUMPED AS INTEGER) n) x");
    gConn->ExecSQL("INSERT INTO KV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, FILCLI, CODCLI, DATHOR, FLGEST)"
                   " SELECT '001', lpad(n::text, 10, '0'), '001', '01', lpad(n::text, 6, ' '), '001', '     9',"
                   " TIMESTAMP '2026-01-01', 'A' FROM generate_series(1, 2000) n");
    // Casting the zero-padded SEQUEN to an integer gives the invoice's n back, so invoices spread
    // over the products by the same formula as the DAVs.
    gConn->ExecSQL("INSERT INTO KV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV,"
                   " VEN_DATHOR)"
                   " SELECT VEN.CODFIL, VEN.SEQUEN, i, '001', lpad(((CAST(VEN.SEQUEN AS INTEGER) * 5 + i) % 200 + 1)"
                   "::text, 6, '0'), '00', 'UN', 3, 1, TIMESTAMP '2026-01-01'"
                   " FROM KV_VEN VEN, generate_series(1, 5) i");
    // The seed inserts no KV_IVO rows itself; the procedure runs once both kinds of document exist
    // and before the update of KV_IVO.
    gConn->ExecSQL(vendalo::BlocoProcedimentoSQL("CRIA_SEPARACAO", ""));
    // Items are numbered 1 to 5 in each document, so this marks one in five as partly counted.
    gConn->ExecSQL("UPDATE KV_IVO SET CONTEM = 1 WHERE NUMITE = 1");
    // Refreshes the planner's statistics after the bulk load, so that both sides are planned on
    // the real table sizes.
    gConn->ExecSQL("ANALYZE");
    gDm = std::make_unique<TdmIMPSEP>(gConn.get());
}

// Values the raw side binds, by parameter name. CODCLI carries the six-character padded form
// stored in KV_CLI, while the filter passes plain "9". A parameter name absent from this map makes
// at() throw.
const std::map<std::string, std::string> kValores = {{"FILCLI", "001"}, {"CODCLI", "     9"}};

// Lets the data module build the search and takes the SQL text from its query, so the raw side
// runs the same statement and follows any change to it. Each parameter is declared as type OID 25,
// PostgreSQL's text.
korvel::test::TRawStatement MontaFloor() {
    gDm->MontaPesquisa(Filtros());
    return {gDm->qr_ivo.SQL().Text(), [](const std::string& n) { return kValores.at(n); },
            [](const std::string&) { return Oid{25}; }};
}

// Builds the statement again on each call, so the cost of building it counts towards this side
// along with opening the query.
bool ListaUmaVez(const TFiltrosIMPSEP& f) {
    gDm->MontaPesquisa(f);
    gDm->qr_ivo.Open();
    return true;
}

// The data module's side is passed first and the raw statement second; ListaFloor passes them the
// other way round.
void ListaRun(benchmark::State& state) {
    const TFiltrosIMPSEP filtros = Filtros();
    const korvel::test::TRawStatement f = MontaFloor();
    // The raw handle belongs to the connection the data module uses, so both sides share one
    // server session.
    PGconn* con = korvel::test::PgHandle(gConn);
    int linhas = 0;
    // A negative result from Run is reported to RunPaired as failure; zero rows still count as
    // success.
    korvel::test::RunPaired(
        state, [&] { return ListaUmaVez(filtros); }, [&] { return (linhas = f.Run(con)) >= 0; });
    // Taken from the dataset as last opened, to be compared with the row count ListaFloor reports
    // from the raw statement.
    state.counters["linhas"] = gDm->qr_ivo.RecordCount();
}

void ListaFloor(benchmark::State& state) {
    const TFiltrosIMPSEP filtros = Filtros();
    const korvel::test::TRawStatement f = MontaFloor();
    PGconn* con = korvel::test::PgHandle(gConn);
    int linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return (linhas = f.Run(con)) >= 0; }, [&] { return ListaUmaVez(filtros); });
    state.counters["linhas"] = linhas;
}

} // namespace

// Each side takes turns with the other inside each repetition, timed by the wall clock.
BENCHMARK(ListaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();
BENCHMARK(ListaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseManualTime();

int main(int argc, char** argv) {
    // Comes before benchmark::Initialize, which consumes the library's flags from the command
    // line.
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The SQL dialect is chosen before Prepara, which already asks for a procedure block while
    // seeding.
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The verdict is printed only for a positive ratio, and exactly 1.30 still passes. OVER shows
    // up in the text alone; the exit code is 0 either way.
    if (const double x = reporter.Ratio("ListaRun", "ListaFloor"); x > 0)
        std::printf("lista_separacao_bench %.3f x ListaFloor (limit 1.30) %s\n", x, x <= 1.3 ? "ok" : "OVER");
    // Released in reverse order of creation, so the data module goes before its connection and the
    // connection before the database.
    gDm.reset();
    gConn.reset();
    gDb.reset();
    benchmark::Shutdown();
    return 0;
}
