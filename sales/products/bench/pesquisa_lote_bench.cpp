// The batch dialog's search over 50 000 seeded batches of one reference (ten suppliers, balances in two branches),
// against its floor: the same statement with its values through raw libpq PQexecParams, every row read, the two
// sides taking turns in one run.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (1.3).
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/PositionalStatement.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RawQueryFloor.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVDLCLOT.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

TDbConnection* gConn = nullptr;

TFiltroLote Filtro() {
    TFiltroLote f;
    f.Referencia = "LOTE-B1";
    f.FilFor = "001";
    f.CodFor = "000503";
    return f;
}

korvel::test::TPositionalStatement gLotes;

bool LotesUmaVez(TdmAchaLot& dm, const TFiltroLote& f, double& linhas) {
    dm.AbreLotes(f);
    linhas = dm.qrLotes.RecordCount();
    dm.qrLotes.Close();
    return true;
}

bool FloorUmaVez(PGconn* c, const std::vector<const char*>& v) {
    korvel::test::RunRawQuery(c, gLotes.Sql, v);
    return true;
}

void Run(benchmark::State& state) {
    TdmAchaLot dm(gConn);
    const TFiltroLote f = Filtro();
    PGconn* c = korvel::test::PgHandle(gConn);
    const std::vector<const char*> v = gLotes.Pointers();
    double linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return LotesUmaVez(dm, f, linhas); }, [&] { return FloorUmaVez(c, v); });
    state.counters["linhas"] = linhas;
}

void Floor(benchmark::State& state) {
    TdmAchaLot dm(gConn);
    const TFiltroLote f = Filtro();
    PGconn* c = korvel::test::PgHandle(gConn);
    const std::vector<const char*> v = gLotes.Pointers();
    double linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return FloorUmaVez(c, v); }, [&] { return LotesUmaVez(dm, f, linhas); });
}

} // namespace

// Each side takes turns with the other inside each repetition, timed by the wall clock.
BENCHMARK(Floor)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseManualTime();
BENCHMARK(Run)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PgTestDatabase scratch;
    TDbConnection& conn = dmGeral().Db;
    conn.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(conn, scratch);
    gConn = &conn;
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    conn.ExecSQL("INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'Loja 1', 'T'), ('002', 'Loja 2', 'T')"
                 " ON CONFLICT DO NOTHING");
    conn.ExecSQL(
        "INSERT INTO kv_pro (filmat, codmat, desmat, tippro, signat) VALUES ('001', '000901', 'Produto', 0, 1)");
    conn.ExecSQL(
        "INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '000901', '01', '01', 'LOTE-B1')");
    conn.ExecSQL("INSERT INTO kv_cli (filcli, codcli, nomcli, ultnom) SELECT '001', lpad((500 + s)::text, 6, '0'),"
                 " 'Fornecedor ' || s, 'F' || s FROM generate_series(0, 9) s");
    conn.ExecSQL("INSERT INTO kv_rel (filpar, codpar, tippar) SELECT '001', lpad((500 + s)::text, 6, '0'), 'F'"
                 " FROM generate_series(0, 9) s");
    // 50 000 batches, one supplier of ten each, two branch balances each (one in ten zero)
    conn.ExecSQL("INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, datval, lotati, flgpon,"
                 " filfor, codfor) SELECT '001', lpad(v::text, 10, ' '), '001', '000901', '01', '01', 'L' || v,"
                 " trunc(agora()) + v % 400, 'T', 'F', '001', lpad((500 + v % 10)::text, 6, '0')"
                 " FROM generate_series(1, 50000) v");
    conn.ExecSQL("INSERT INTO kv_slt (codfil, fillot, seqlot, codmul, qtdest) SELECT f, '001', lpad(v::text, 10, ' '),"
                 " 0, CASE WHEN v % 10 = 0 THEN 0 ELSE 5 END FROM generate_series(1, 50000) v,"
                 " (VALUES ('001'), ('002')) AS b (f)");
    conn.ExecSQL("ANALYZE");

    TdmAchaLot dm(gConn);
    dm.AbreLotes(Filtro());
    gLotes = korvel::test::PositionalStatement(dm.qrLotes);
    dm.qrLotes.Close();

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("Batch search %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
