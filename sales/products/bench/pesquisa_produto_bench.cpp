// The product search's name-start statement over 100 000 products, against its floor: the same statement text and
// values through raw libpq PQexecParams, every row read, in the same run.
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
#include "sales/products/KVDLCPRO.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

TDbConnection* gConn = nullptr;

TCriteriosProduto Criterios() {
    TCriteriosProduto c;
    c.NomeInicia = "Produto 500";
    return c;
}

TContextoProduto Contexto() {
    TContextoProduto x;
    x.FilialLogin = "001";
    return x;
}

korvel::test::TPositionalStatement gTexto;

bool PesquisaUmaVez(TDbDataSet& q) {
    MontaPesquisaProduto(q, Criterios(), Contexto());
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        benchmark::DoNotOptimize(q.FieldByName("DESMAT").AsString());
    return true;
}

// The statement through raw libpq, its values as texts.
struct TPesquisaCrua {
    PGconn* C = korvel::test::PgHandle(gConn);
    std::vector<const char*> V = gTexto.Pointers();
    bool UmaVez() {
        korvel::test::RunRawQuery(C, gTexto.Sql, V);
        return true;
    }
};

void Run(benchmark::State& state) {
    TDbDataSet q(gConn);
    TPesquisaCrua cru;
    korvel::test::RunPaired(
        state,
        [&] {
            const bool ok = PesquisaUmaVez(q);
            state.counters["linhas"] = q.RecordCount();
            q.Close();
            return ok;
        },
        [&] { return cru.UmaVez(); });
}

void Floor(benchmark::State& state) {
    TDbDataSet q(gConn);
    TPesquisaCrua cru;
    korvel::test::RunPaired(
        state, [&] { return cru.UmaVez(); },
        [&] {
            const bool ok = PesquisaUmaVez(q);
            q.Close();
            return ok;
        });
}

} // namespace

// Timed by the wall clock (manual time); each side runs the other before every timed call of its own.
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
    conn.ExecSQL("INSERT INTO td_gra (codtab, nomgra, graati) VALUES (7, 'Grade', 'T') ON CONFLICT DO NOTHING");
    conn.ExecSQL("INSERT INTO kv_cfg (filpre, codpre) SELECT '001', 1 WHERE NOT EXISTS (SELECT 1 FROM kv_cfg)");
    // 100 000 products of one grade list, each with a brand partner and an EAN of one cell
    conn.ExecSQL("INSERT INTO kv_pro (filmat, codmat, desmat, espmat, refbas, tippro, signat, codgra)"
                 " SELECT '001', lpad(p::text, 6, '0'), 'Produto ' || p, 'Especificação ' || p, 'RB' || p, 0, 1, 7"
                 " FROM generate_series(1, 100000) p");
    conn.ExecSQL("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro)"
                 " SELECT filmat, codmat, '01', '01', 'GR' || codmat FROM kv_pro WHERE codgra = 7");
    conn.ExecSQL("INSERT INTO kv_ean (codean, filmat, codmat, codcor, codtam)"
                 " SELECT '789' || codmat, filmat, codmat, codcor, codtam FROM kv_gra WHERE refpro LIKE 'GR%'");
    conn.ExecSQL("ANALYZE");

    TDbDataSet q(gConn);
    MontaPesquisaProduto(q, Criterios(), Contexto());
    gTexto = korvel::test::PositionalStatement(q);
    q.Close();

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("Product search by name start %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
