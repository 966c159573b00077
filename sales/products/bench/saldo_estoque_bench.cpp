// The stock balance pivot of one basic reference (20 cells) in 50 active branches over two stock types, with its
// column totals, against its floor: the same pivot statement with its value through raw libpq PQexecParams, every
// row read, in the same run; the two take turns inside each repetition.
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
#include "sales/products/KVDSLEST.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

TDbConnection* gConn = nullptr;
std::vector<TEstoqueAtivo> gAtivos;

korvel::test::TPositionalStatement gPivo;

// One pivot with its column totals, every cell read.
bool PivoUmaVez(TdmSalEst& dm, double& linhas) {
    dm.MontaHoje(gAtivos, "BP", TDateTime(std::floor(Now().Val)), false);
    double soma = 0;
    TDataSet& s = dm.qrDin_Saldo;
    for (s.First(); !s.Eof(); s.Next())
        for (size_t i = 1; i <= gAtivos.size(); ++i)
            for (const char* p : {"QTD", "RES", "SLD"})
                soma += s.FieldByName(p + std::to_string(i)).AsFloat();
    benchmark::DoNotOptimize(soma);
    linhas = s.RecordCount();
    dm.qrDin_Saldo.Close();
    return true;
}

bool FloorUmaVez(PGconn* c, const std::vector<const char*>& valores) {
    korvel::test::RunRawQuery(c, gPivo.Sql, valores);
    return true;
}

void Run(benchmark::State& state) {
    TdmSalEst dm(gConn);
    PGconn* c = korvel::test::PgHandle(gConn);
    const std::vector<const char*> valores = gPivo.Pointers();
    double linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return PivoUmaVez(dm, linhas); }, [&] { return FloorUmaVez(c, valores); });
    state.counters["linhas"] = linhas;
}

void Floor(benchmark::State& state) {
    TdmSalEst dm(gConn);
    PGconn* c = korvel::test::PgHandle(gConn);
    const std::vector<const char*> valores = gPivo.Pointers();
    double linhas = 0;
    korvel::test::RunPaired(
        state, [&] { return FloorUmaVez(c, valores); }, [&] { return PivoUmaVez(dm, linhas); });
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
    conn.ExecSQL("INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'Loja', 'T'), (1, 'Depósito', 'T')"
                 " ON CONFLICT DO NOTHING");
    conn.ExecSQL("INSERT INTO td_fil (codfil, nomfil, filati) SELECT lpad(f::text, 3, '0'), 'Loja ' || f, 'T'"
                 " FROM generate_series(1, 50) f ON CONFLICT DO NOTHING");
    conn.ExecSQL("INSERT INTO kv_pro (filmat, codmat, desmat, refbas, tippro, signat)"
                 " VALUES ('001', '000901', 'Produto', 'BP', 0, 1)");
    conn.ExecSQL("INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) SELECT '001', '000901',"
                 " lpad(c::text, 2, '0'), lpad(t::text, 2, '0'), 'BP-' || c || '-' || t"
                 " FROM generate_series(1, 4) c, generate_series(1, 5) t");
    conn.ExecSQL("INSERT INTO kv_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv, locali)"
                 " SELECT fil.codfil, gra.filmat, gra.codmat, gra.codcor, gra.codtam, m, 10, 1, 'A-' || m"
                 " FROM td_fil fil, kv_gra gra, generate_series(0, 1) m WHERE gra.codmat = '000901'");
    conn.ExecSQL("ANALYZE");

    TdmSalEst dm(gConn);
    gAtivos = dm.AbreEstoques();
    dm.MontaHoje(gAtivos, "BP", TDateTime(std::floor(Now().Val)), false);
    gPivo = korvel::test::PositionalStatement(dm.qrDin_Saldo);
    dm.qrDin_Saldo.Close();

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("Stock balance pivot %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
