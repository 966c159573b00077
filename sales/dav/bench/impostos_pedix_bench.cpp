// The DAV's tax calculation against the engine alone, measured side by side in one run: CalculaImpostos over a DAV
// of 100 items (model, engine, write-back and totals) against the engine's own CalculaImpostos on the same model
// (limit 3).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/tax/KVUImpostos.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

TfrmPedix* gTela = nullptr;

void Prepara() {
    dmGeral().Db.ExecSQL("SELECT gera_catalogo_dav(10000)");
    dmGeral().Db.ExecSQL("SELECT carrega_demo_planos()");
    dmGeral().Db.ExecSQL("SELECT carrega_demo_dav_impostos()");
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, PROPOR, RENEGO, SIGNAT, PRAIDE, PARIDE, PRIIDE,"
        " DE1IDE, JURTOT, ENTVLR, PERIOD) SELECT '002', lpad(n::text, 6, '0'), 'Plano ' || n, 'P' || n, 2, 'F', 'F', 2,"
        " 30, 1 + n % 12, CASE WHEN n % 3 = 0 THEN 0 ELSE 20 END, n % 5 - 2, n % 2, 'F', 0"
        " FROM generate_series(1, 20) n");
    dmGeral().Db.ExecSQL("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES,"
                         " FILPGT, CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, FILENT, NUMENT,"
                         " SIGNAT, SINAL, QTDPAR, VLRPAR, DATPRI, DATSEG)"
                         " VALUES ('001', 'O', '00000100', '001', '000100', 'A', 1000, 0, 0, '002', '000011', '1',"
                         " '001', '000010', '001', '000011', '001', 1, '001', 1, 1, 250, 11, 250, TRUNC(AGORA()) + 30,"
                         " TRUNC(AGORA()) + 60)");
    dmGeral().Db.ExecSQL(
        "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE,"
        " VLRITE, VLRENT, FLGEST, PROMOC, FLGENC, TIPENT, FILRES, CODMUL, SIGNAT)"
        " SELECT '001', 'O', '00000100', n, n, '002', lpad((n % 100 + 1)::text, 6, '0'), '01', '01', 1 + n % 3, 10,"
        " 11, CASE WHEN n % 10 = 0 THEN 'C' ELSE 'A' END, CASE WHEN n % 7 = 0 THEN 'Q' ELSE 'N' END, 'F', '1',"
        " '001', 0, 1 FROM generate_series(1, 100) n");
    dmGeral().Db.ExecSQL("ANALYZE");
    TdmPedix& dm = dmPedix();
    dm.AbreQueryPedido("001", "O", "00000100");
    dm.AbreQueryItens("001", "O", "00000100", "001", "1", "001", "IOR.NUMITE", false);
    dm.qr_Plano.Close();
    dm.qr_Plano.SetFiltered(false);
    dm.qr_Plano.Open();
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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    {
        korvel::test::TAmbienteShell ambiente;
        TDUMMY dummy;
        TfrmMenu frm;
        korvel::test::PgTestDatabase db;
        AbreBancosPedix(db, frm);
        Sessao().FilialAtual = "001";
        auto tela = std::make_unique<TfrmPedix>();
        gTela = tela.get();
        Prepara();

        korvel::test::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (const double x = reporter.Ratio("ImpostosRun", "ImpostosFloor"); x >= 0) {
            std::printf("ImpostosRun %.3f x ImpostosFloor (limit 3.00) %s\n", x, x <= 3 ? "ok" : "OVER");
        }
        gTela = nullptr;
        tela.reset();
        dmGeral().Db.Close();
    }
    benchmark::Shutdown();
    return 0;
}
