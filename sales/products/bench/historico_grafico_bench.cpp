// The product history's monthly chart and turnover queries over two years of daily movements of one grade cell in ten
// branches, against their floor: the same two statements with their values through raw libpq PQexecParams, every row
// read, in the same run.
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
#include "sales/products/KVDHIPRO.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

TDbConnection* gConn = nullptr;

const TChaveHistorico kChave{"001", "000901", "01", "01"};

TOpcoesGrafico Opcoes() {
    TOpcoesGrafico o;
    o.Fim = TDateTime(std::floor(Now().Val) + 0.999999);
    o.Inicio = TDateTime(std::floor(Now().Val) - 730);
    return o;
}

korvel::test::TPositionalStatement gGrafico, gGiro;

void Run(benchmark::State& state) {
    TDmhispro dm(gConn);
    const TOpcoesGrafico o = Opcoes();
    for (auto _ : state) {
        dm.MontaGraficos(kChave, o);
        state.counters["linhas"] = dm.qrDin_Grafico.RecordCount() + dm.qrDin_Giro.RecordCount();
        dm.qrDin_Grafico.Close();
        dm.qrDin_Giro.Close();
    }
}

void Floor(benchmark::State& state) {
    PGconn* c = korvel::test::PgHandle(gConn);
    const std::vector<const char*> grafico = gGrafico.Pointers(), giro = gGiro.Pointers();
    for (auto _ : state) {
        korvel::test::RunRawQuery(c, gGrafico.Sql, grafico);
        korvel::test::RunRawQuery(c, gGiro.Sql, giro);
    }
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(Run)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    korvel::test::PgTestDatabase scratch;
    TDbConnection& conn = dmGeral().Db;
    conn.SetProviderName("PostgreSQL");
    korvel::test::OpenTestConnection(conn, scratch);
    gConn = &conn;
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    conn.ExecSQL("INSERT INTO td_fil (codfil, nomfil, filati) SELECT lpad(f::text, 3, '0'), 'Loja ' || f, 'T'"
                 " FROM generate_series(1, 10) f ON CONFLICT DO NOTHING");
    conn.ExecSQL("INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T') ON CONFLICT DO NOTHING");
    conn.ExecSQL(
        "INSERT INTO kv_pro (filmat, codmat, desmat, tippro, signat) VALUES ('001', '000901', 'Produto', 0, 1)");
    conn.ExecSQL(
        "INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '000901', '01', '01', 'B1')");
    // every day of two years in each of ten branches: a sale of 1, and a purchase of 40 on each month's first day
    conn.ExecSQL("INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom,"
                 " vlrven, vlrcom)"
                 " SELECT lpad(f::text, 3, '0'), '001', '000901', '01', '01', 0,"
                 " trunc(agora()) - 730 + d + interval '10 hours', 100, 1,"
                 " CASE WHEN extract(day FROM trunc(agora()) - 730 + d) = 1 THEN 40 ELSE 0 END, 10,"
                 " CASE WHEN extract(day FROM trunc(agora()) - 730 + d) = 1 THEN 200 ELSE 0 END"
                 " FROM generate_series(1, 10) f, generate_series(0, 729) d");
    conn.ExecSQL("ANALYZE");

    TDmhispro dm(gConn);
    dm.MontaGraficos(kChave, Opcoes());
    gGrafico = korvel::test::PositionalStatement(dm.qrDin_Grafico);
    gGiro = korvel::test::PositionalStatement(dm.qrDin_Giro);
    dm.qrDin_Grafico.Close();
    dm.qrDin_Giro.Close();

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("Product history charts %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
