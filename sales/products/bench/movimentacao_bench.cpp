// The movement list of one grade cell over 10 000 movements with its running balance, against its floor: the same
// movement statement and the opening balance's statement with their values through raw libpq PQexecParams, every
// row read and the running balance computed over the rows, in the same run.
// Server: a fresh database of the test cluster (start one with `scripts/pgcluster start build/ci/pg db`;
// KORVEL_PG_ENV may name its env file). The ratio run / floor is printed at the end with its limit (1.5).
#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/PositionalStatement.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVDHISMOV.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

TDbConnection* gConn = nullptr;

TFiltroHisMov Filtro() {
    TFiltroHisMov f;
    f.FILMAT = "001";
    f.CODMAT = "000901";
    f.CODCOR = "01";
    f.CODTAM = "01";
    f.CODFIL = "001";
    f.Fim = TDateTime(std::floor(Now().Val));
    f.Inicio = TDateTime(f.Fim.Val - 60);
    return f;
}

korvel::test::TPositionalStatement gMovimentos, gSaldo;

TDmHisMov* gDm = nullptr;

bool RunUmaVez(benchmark::State& state) {
    const TFiltroHisMov f = Filtro();
    gDm->AbreMovimentos(f);
    gDm->CalculaSaldos(f);
    state.counters["linhas"] = gDm->qrDin_Estoque.RecordCount();
    gDm->qrDin_Estoque.Close();
    gDm->TRMOV.Close();
    return true;
}

std::vector<double> gAnterior, gAtual;

bool FloorUmaVez(benchmark::State&) {
    PGconn* c = korvel::test::PgHandle(gConn);
    static const std::vector<const char*> movimentos = gMovimentos.Pointers(), saldo = gSaldo.Pointers();
    std::vector<double>& anterior = gAnterior;
    std::vector<double>& atual = gAtual;
    PGresult* m = PQexecParams(c, gMovimentos.Sql.c_str(), static_cast<int>(movimentos.size()), nullptr,
                               movimentos.data(), nullptr, nullptr, 0);
    PGresult* s =
        PQexecParams(c, gSaldo.Sql.c_str(), static_cast<int>(saldo.size()), nullptr, saldo.data(), nullptr, nullptr, 0);
    if (PQresultStatus(m) != PGRES_TUPLES_OK || PQresultStatus(s) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "%s%s", PQresultErrorMessage(m), PQresultErrorMessage(s));
    // every value read, and the running balance from the opening one over the rows
    const int linhas = PQntuples(m), colunas = PQnfields(m);
    const int qtdmov = PQfnumber(m, "qtdmov"), sitmov = PQfnumber(m, "sitmov");
    size_t total = 0;
    double b = PQntuples(s) > 0 ? std::strtod(PQgetvalue(s, 0, 0), nullptr) : 0;
    anterior.resize(static_cast<size_t>(linhas));
    atual.resize(static_cast<size_t>(linhas));
    for (int i = 0; i < linhas; ++i) {
        for (int j = 0; j < colunas; ++j)
            total += static_cast<size_t>(PQgetlength(m, i, j)) + (PQgetisnull(m, i, j) ? 0 : 1);
        anterior[static_cast<size_t>(i)] = b;
        if (std::strcmp(PQgetvalue(m, i, sitmov), "C") != 0)
            b += std::strtod(PQgetvalue(m, i, qtdmov), nullptr);
        atual[static_cast<size_t>(i)] = b;
    }
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(atual.data());
    PQclear(m);
    PQclear(s);
    return true;
}

// Each side runs the other, untimed, before each of its own calls: both meet the same load call by call.
void Run(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return RunUmaVez(state); }, [&] { return FloorUmaVez(state); });
}

void Floor(benchmark::State& state) {
    korvel::test::RunPaired(
        state, [&] { return FloorUmaVez(state); }, [&] { return RunUmaVez(state); });
}

} // namespace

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
    conn.ExecSQL("INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'Loja 1', 'T') ON CONFLICT DO NOTHING");
    conn.ExecSQL(
        "INSERT INTO kv_pro (filmat, codmat, desmat, tippro, signat) VALUES ('001', '000901', 'Produto', 0, 1)");
    conn.ExecSQL(
        "INSERT INTO kv_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '000901', '01', '01', 'B1')");
    // 10 000 sold items over the last 60 days, one cancelled in ten, and the movement rows of the balance
    conn.ExecSQL("INSERT INTO kv_ven (codfil, sequen, codser, numnot, dathor)"
                 " SELECT '001', 'B' || lpad(v::text, 9, '0'), 'NF', v::text,"
                 " trunc(agora()) - 60 + (v * 0.006) * interval '1 day' FROM generate_series(1, 10000) v");
    conn.ExecSQL("INSERT INTO kv_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov,"
                 " lanest) SELECT '001', 'B' || lpad(v::text, 9, '0'), 1, '001', '000901', '01', '01', 1, 10,"
                 " CASE WHEN v % 10 = 0 THEN 'C' ELSE 'N' END, 'S' FROM generate_series(1, 10000) v");
    conn.ExecSQL("INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, codmul, datmov, salant, qtdven, qtdcom)"
                 " SELECT '001', '001', '000901', '01', '01', 0, trunc(agora()) - 100 + d, 0, 0, 50"
                 " FROM generate_series(1, 100) d");
    conn.ExecSQL("ANALYZE");

    TDmHisMov dm(gConn);
    const TFiltroHisMov f = Filtro();
    dm.AbreMovimentos(f);
    gMovimentos = korvel::test::PositionalStatement(dm.qrDin_Estoque);
    dm.qrDin_Estoque.First();
    dm.SaldoAnterior(f, dm.qrDin_Estoque.FieldByName("DATMOV").AsDateTime());
    gSaldo = korvel::test::PositionalStatement(dm.TRMOV);
    dm.qrDin_Estoque.Close();
    dm.TRMOV.Close();
    gDm = &dm;

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("Stock movements with running balance %.3f x floor (limit 1.50) %s\n", r, r <= 1.5 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
