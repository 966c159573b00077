// The DAV's tax calculation against the engine alone, measured side by side in one run: CalculaImpostos over a DAV
// of 100 items (model, engine, write-back and totals) against the engine's own CalculaImpostos on the same model
// (limit 3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/bench/PedixBench.h"
#include "shared/tax/KVUImpostos.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

TfrmPedix* gTela = nullptr;

void Prepara() {
    pedix_bench::PreparaDavCemItens("SELECT carrega_demo_dav_impostos()");
}

void ImpostosRun(benchmark::State& state) {
    TdmPedix& dm = dmPedix();
    for (auto _ : state)
        gTela->CalculaImpostos(dm.qr_Pedido, dm.qr_Item, dm.qr_Plano, true);
    state.counters["itens"] = dm.qr_Item.RecordCount();
}

void ImpostosFloor(benchmark::State& state) {
    TdmPedix& dm = dmPedix();
    std::unique_ptr<TImpostos> modelo = gTela->ModeloImpostos(dm.qr_Pedido, true);
    modelo->Documento->Valida(modelo->Revisao());
    gTela->ItensModeloImpostos(*modelo, dm.qr_Pedido, dm.qr_Item, dm.qr_Plano);
    for (auto _ : state)
        modelo->CalculaImpostos();
    state.counters["itens"] = modelo->Documento->ItemDocumentoList.Count();
}

} // namespace

BENCHMARK(ImpostosFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(ImpostosRun)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "ImpostosRun", "ImpostosFloor", 3.0);
}
