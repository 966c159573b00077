// The DAV's recalculation against its floor, measured side by side in one run: CalculeTotal and a pending
// CalculaPlano on a DAV of 100 items, 30 plans and 12 installments, against one single-row insert and commit
// through raw libpq (limit 2).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "platform/testsupport/PgHandle.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/bench/PedixBench.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The promotion totals of the plan's prices keep the item totals as they are.
class TPedixBench : public TfrmPedix {
public:
    void TotaisProdutoPromocao(const std::string&, const std::string&, double&, double&, bool) override {}
};

TPedixBench* gTela = nullptr;
PGconn* gConexao = nullptr;

void Prepara() {
    gConexao = korvel::test::PgHandle(dmGeral().Db);
    pedix_bench::PreparaDavCemItens();
    gTela->AbreQueryParcelas();
}

void RecalculaRun(benchmark::State& state) {
    gTela->Precos.FRecalcula = true;
    for (auto _ : state) {
        gTela->CalculeTotal();
        gTela->FPlanoPendente = true;
        gTela->CalculaPlano();
    }
    state.counters["itens"] = dmPedix().qr_Item.RecordCount();
    state.counters["planos"] = dmPedix().qr_Plano.RecordCount();
    state.counters["parcelas"] = dmPedix().qr_Parcelas.RecordCount();
}

void Exec(const char* sql) {
    PQclear(PQexec(gConexao, sql));
}

void RecalculaFloor(benchmark::State& state) {
    Exec("CREATE TABLE IF NOT EXISTS bench_linha (id INTEGER, texto VARCHAR(20), valor NUMERIC(15,4))");
    int id = 0;
    for (auto _ : state) {
        const std::string sid = std::to_string(++id);
        const char* valores[3] = {sid.c_str(), "linha", "10.5"};
        Exec("BEGIN");
        PGresult* r =
            PQexecParams(gConexao, "INSERT INTO bench_linha (id, texto, valor) VALUES ($1::int, $2, $3::numeric)", 3,
                         nullptr, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "%s", PQresultErrorMessage(r));
        PQclear(r);
        Exec("COMMIT");
    }
}

} // namespace

BENCHMARK(RecalculaFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(RecalculaRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "RecalculaRun", "RecalculaFloor", 2.0);
}
