// The grade search's mode-7 statement (prices, promotions, store and deposit balances) for one basic reference
// over 100 000 grade cells, against its floor: the same statement text and values through raw libpq
// PQexecParams, every row read, the two sides taking turns in one run.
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
#include "sales/products/KVDLCGRA.h"
#include "sales/shell/Sessao.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

TDbConnection* gConn = nullptr;

TCriteriosGrade Criterios() {
    TCriteriosGrade c;
    c.Ativos = c.ReferenciaBasica = true;
    c.RefBas = "RB500";
    return c;
}

TContextoGrade Contexto() {
    TContextoGrade x;
    x.Modo = 7;
    x.CODFIL = "001";
    x.FILDEP = "002";
    x.FILPRE = "001";
    x.CODPRE = 1;
    x.FILPGT = "001";
    x.CODPGT = "000001";
    x.FilialLogin = "001";
    return x;
}

korvel::test::TPositionalStatement gTexto;

bool GradeUmaVez(TDbDataSet& q, double& linhas) {
    MontaPesquisaGrade(q, Criterios(), Contexto());
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        benchmark::DoNotOptimize(q.FieldByName("SALREA").AsFloat());
    linhas = q.RecordCount();
    q.Close();
    return true;
}

bool FloorUmaVez(PGconn* c, const std::vector<const char*>& v) {
    korvel::test::RunRawQuery(c, gTexto.Sql, v);
    return true;
}

void Run(benchmark::State& state) {
    TDbDataSet q(gConn);
    PGconn* c = korvel::test::PgHandle(gConn);
    const std::vector<const char*> v = gTexto.Pointers();
    double linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return GradeUmaVez(q, linhas); }, [&] { return FloorUmaVez(c, v); });
    state.counters["linhas"] = linhas;
}

void Floor(benchmark::State& state) {
    TDbDataSet q(gConn);
    PGconn* c = korvel::test::PgHandle(gConn);
    const std::vector<const char*> v = gTexto.Pointers();
    double linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return FloorUmaVez(c, v); }, [&] { return GradeUmaVez(q, linhas); });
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
    Sessao().FilialAtual = "001";
    conn.ExecSQL("INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'Loja 1', 'T'), ('002', 'Depósito', 'T')"
                 " ON CONFLICT DO NOTHING");
    conn.ExecSQL("UPDATE td_fil SET coddep = '002', desipi = 'T' WHERE codfil = '001'");
    conn.ExecSQL("INSERT INTO kv_cfg (filpre, codpre) SELECT '001', 1 WHERE NOT EXISTS (SELECT 1 FROM kv_cfg)");
    conn.ExecSQL("UPDATE kv_cfg SET filpre = '001', codpre = 1");
    // 1 000 products of 10 colours by 10 sizes, each cell priced and in stock in the store and the deposit
    conn.ExecSQL("INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, usalot, signat)"
                 " SELECT '001', 'G' || lpad(p::text, 5, '0'), 'Produto ' || p, 'RB' || p, 0, 'F', 1"
                 " FROM generate_series(1, 1000) p");
    conn.ExecSQL("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro, itediv, itesub)"
                 " SELECT '001', 'G' || lpad(p::text, 5, '0'), lpad(c::text, 2, '0'), lpad(t::text, 2, '0'),"
                 " 'GR-' || p || '-' || c || '-' || t, 'Cor ' || c, 'Tam ' || t"
                 " FROM generate_series(1, 1000) p, generate_series(1, 10) c, generate_series(1, 10) t");
    conn.ExecSQL("INSERT INTO kv_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest, sequen)"
                 " SELECT '001', 1, filmat, codmat, codcor, codtam, 10, 'T', codmat || codcor || codtam FROM kv_gra"
                 " WHERE codmat LIKE 'G%'");
    conn.ExecSQL("INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)"
                 " SELECT f, filmat, codmat, codcor, codtam, 0, 5, 1 FROM kv_gra, (VALUES ('001'), ('002')) v(f)"
                 " WHERE codmat LIKE 'G%'");
    conn.ExecSQL("ANALYZE");

    TDbDataSet q(gConn);
    MontaPesquisaGrade(q, Criterios(), Contexto());
    gTexto = korvel::test::PositionalStatement(q);
    q.Close();

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("Grade search mode 7 %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
