// The DAV's tax calculation against its floor, measured side by side in one run: CalculaImpostos over a DAV of 100
// items delivered in the branch's state (model, engine, write-back and totals) against the engine's own
// CalculaImpostos on the same model after the two reads every run makes (the freight policy and the PIS_S_ICMS
// feature), recorded from one run and sent again through raw libpq, each prepared once (limit 3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "sales/dav/KVFPEDIX.h"

#include "platform/testsupport/PgHandle.h"
#include "sales/dav/bench/LeiturasFloor.h"
#include "sales/dav/bench/PedixBench.h"
#include "shared/tax/KVUImpostos.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

TfrmPedix* gTela = nullptr;
pedix_bench::TLeiturasFloor gLeituras;

// The DAV is delivered to the customer's address in the branch's own state (SP), so that the engine runs, and its
// items carry their gross value.
void Prepara() {
    pedix_bench::PreparaDavCemItens("SELECT carrega_demo_dav_impostos()");
    TdmPedix& dm = dmPedix();
    TDbConnection& geral = dmGeral().Db;
    geral.ExecSQL("UPDATE KV_ORC SET NUMENT = 3 WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '00000100'");
    // The items' gross value, as the DAV's totals leave it before the taxes.
    geral.ExecSQL(
        "UPDATE KV_IOR SET VLRCUS = VLRITE * QTDITE WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '00000100'");
    dm.AbreQueryPedido("001", "O", "00000100");
    dm.AbreQueryItens("001", "O", "00000100", "001", "1", "001", "IOR.NUMITE", false);
    if (dm.qr_Pedido.FieldByName("EENT_SIGEST").AsString() != dm.qr_Pedido.FieldByName("DFIL_UFLOJA").AsString())
        std::fprintf(stderr, "the DAV is not delivered in the branch's state\n");
    TDbConnection& db = dm.Conexao();
    gLeituras.Captura(korvel::test::PgHandle(db), db, [&] {
        std::unique_ptr<TImpostos> modelo = gTela->ModeloImpostos(dm.qr_Pedido, true);
        gTela->ItensModeloImpostos(*modelo, dm.qr_Pedido, dm.qr_Item, dm.qr_Plano);
    });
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
    for (auto _ : state) {
        gLeituras.Envia();
        modelo->CalculaImpostos();
    }
    state.counters["itens"] = modelo->Documento->ItemDocumentoList.Count();
    state.counters["comandos"] = static_cast<double>(gLeituras.Quantidade());
}

} // namespace

BENCHMARK(ImpostosFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(ImpostosRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    return pedix_bench::Roda(argc, argv, gTela, Prepara, "ImpostosRun", "ImpostosFloor", 3.0);
}
