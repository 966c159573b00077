// A quantity change of one item of a 50-item DAV, from the grid's field event to the committed save, against its
// floor, measured side by side in one run.
// Floor: the change's reads (tint item, kit check, stock, tint manufacturing), the save (BEGIN, server time, the
// item's UPDATE with its version, COMMIT) and the pricing reads, through raw libpq prepared statements (limit 8).
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include "sales/dav/KVFPEDIX.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/bench/PedixBench.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/shell/ConfiguracaoEstacao.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using korvel::test::Controle;

// The additional-services and delivery routines of their own areas are left out.
class TPedixAlteracaoBench : public TfrmPedix {
public:
    void CancelaSrvAdicionalItem(int, const std::string&) override {}
    bool SugereServicosAdicionaisItem() override { return false; }
    void cb_IorTipentCloseUp() override {}
    void ck_FreteManualClick() override {}
    void DefineDataEntregaItem() override {}
    void ReadOnlyTIPPGT(const std::string&, const std::string&) override {}
};

TPedixAlteracaoBench* gTela = nullptr;
PGconn* gConexao = nullptr;
std::unique_ptr<TMessageAnswererScope> gRespostas;

pedix_bench::TComandosFloor gFloor;

void QuantidadeItem(double pQuantidade) {
    TDataSet& itens = dmPedix().qr_Item;
    DefineValores(itens, {{"QTDITE", Variant(pQuantidade)}});
    gTela->gd_ItemFieldChanged(itens.FieldByName("QTDITE"));
}

// DAV 00000150 with 50 items of the catalogue, loaded on the screen as the salesperson opens it.
void Prepara() {
    gConexao = korvel::test::PgHandle(dmGeral().Db);
    pedix_bench::PreparaDavCinquentaItens();
    Sessao().VALIDA_ESTOQUE_PEDIX = true;
    gRespostas = std::make_unique<TMessageAnswererScope>([](const TMessageRequest&) { return idYes; });
    gTela->show();
    gTela->CarregaComboTipped();
    Controle<TMappedComboBox>(*gTela, "cbTipOrc").SetValue("O");
    Controle<QLineEdit>(*gTela, "EditCodigo").setText("150");
    gTela->EditCodigoExit();
    dmPedix().qr_Item.Locate("NUMITE", Variant(25));
    // One change as the run makes it; the floor writes a copy of item 25.
    gFloor.Captura(
        gConexao, dmGeral().Db, [] { QuantidadeItem(3); }, "00000150", "00000151");
}

// The quantity of item 25 alternates between 2 and 3.
void AlteracaoRun(benchmark::State& state) {
    TDataSet& itens = dmPedix().qr_Item;
    itens.Locate("NUMITE", Variant(25));
    double quantidade = 2;
    for (auto _ : state) {
        QuantidadeItem(quantidade);
        quantidade = quantidade == 2 ? 3 : 2;
    }
    state.counters["itens"] = itens.RecordCount();
}

void AlteracaoFloor(benchmark::State& state) {
    for (auto _ : state)
        gFloor.Envia();
    state.counters["comandos"] = static_cast<double>(gFloor.Quantidade());
}

} // namespace

BENCHMARK(AlteracaoFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(AlteracaoRun)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

int main(int argc, char** argv) {
    const int r = pedix_bench::Roda(argc, argv, gTela, &Prepara, "AlteracaoRun", "AlteracaoFloor", 8.0);
    gRespostas.reset();
    return r;
}
