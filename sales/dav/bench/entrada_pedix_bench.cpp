// Entering one product by its grade reference into a 50-item DAV, from the code cell's exit to the committed
// save, on a catalogue of 100 000 grade cells against the same on 10 000, measured side by side in one run
// (limit 1.5): the catalogue grows between the two.
// Server: the test cluster (start one with `scripts/pgcluster start build/ci/pg db`; KORVEL_PG_ENV may name its
// env file). On a busy machine use --benchmark_repetitions=3.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/bench/PedixBench.h"
#include "sales/dav/tests/ControleTela.h"
#include "sales/shell/ConfiguracaoEstacao.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using korvel::test::Controle;

// The grade reference typed is found by the finder's first look-up (KV_GRA.REFPRO, a bound parameter); the
// delivery-date, delivery-type and manual-freight routines of their own area are left out.
class TPedixEntradaBench : public TfrmPedix {
public:
    int LocalizaProduto(std::string& pCodigo, std::string&, bool, bool, const std::string&, const std::string&, int,
                        const std::string&, const std::string&, double, std::string&, std::string&, std::string&,
                        std::string&) override {
        TDbQuery q(&dmGeral().Db);
        q.SQL().SetText("SELECT REFPRO FROM KV_GRA WHERE REFPRO = :REFPRO");
        q.ParamByName("REFPRO").SetAsString(pCodigo);
        q.Open();
        return q.IsEmpty() ? 0 : 1;
    }
    void cb_IorTipentCloseUp() override {}
    void ck_FreteManualClick() override {}
    void DefineDataEntregaItem() override {}
    void gd_ItemRowChanged() override {}
    void gd_ItemCellChanged() override {}
    void gd_ItemFieldChanged(TField&) override {}
};

TPedixEntradaBench* gTela = nullptr;
std::unique_ptr<TMessageAnswererScope> gRespostas;

// DAV 00000150 with 50 items of the catalogue, loaded on the screen as the salesperson opens it.
void Prepara() {
    pedix_bench::PreparaDavCinquentaItens();
    gRespostas = std::make_unique<TMessageAnswererScope>([](const TMessageRequest& r) {
        std::fprintf(stderr, "%s: %s\n", r.Caption.c_str(), r.Text.c_str());
        return idOK;
    });
    gTela->show();
    gTela->CarregaComboTipped();
    Controle<TMappedComboBox>(*gTela, "cbTipOrc").SetValue("O");
    Controle<QLineEdit>(*gTela, "EditCodigo").setText("150");
    gTela->EditCodigoExit();
}

// One product typed, its quantity set and the DAV saved; the item is taken out again outside the timing.
void Entra(benchmark::State& state, int pProdutos) {
    TDataSet& itens = dmPedix().qr_Item;
    TComboDlg& codigo = Controle<TComboDlg>(*gTela, "ed_Codigo");
    int n = 0;
    for (auto _ : state) {
        const int produto = 1 + (n * 7919) % pProdutos;
        const std::string ref =
            "P" + std::to_string(produto) + "-" + std::to_string(1 + n % 10) + "-" + std::to_string(1 + (n / 10) % 10);
        ++n;
        itens.Append();
        DefineValores(itens, {{"REFPRO", Variant(ref)}});
        gTela->ed_CodigoExit(&codigo);
        DefineValores(itens, {{"QTDITE", Variant(1.0)}});
        itens.Post();
        gTela->GravaDavPreVenda("bench");
        state.PauseTiming();
        itens.Last();
        itens.Delete();
        gTela->GravaDavPreVenda("bench");
        state.ResumeTiming();
    }
    state.counters["itens"] = itens.RecordCount();
}

void EntradaCatalogo10k(benchmark::State& state) {
    Entra(state, 100);
}

void EntradaCatalogo100k(benchmark::State& state) {
    static bool cresceu = false;
    if (!cresceu) {
        dmGeral().Db.ExecSQL("SELECT gera_catalogo_dav(100000)");
        dmGeral().Db.ExecSQL("ANALYZE");
        cresceu = true;
    }
    Entra(state, 1000);
}

} // namespace

BENCHMARK(EntradaCatalogo10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EntradaCatalogo100k)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    const int r = pedix_bench::Roda(argc, argv, gTela, &Prepara, "EntradaCatalogo100k", "EntradaCatalogo10k", 1.5);
    gRespostas.reset();
    return r;
}
