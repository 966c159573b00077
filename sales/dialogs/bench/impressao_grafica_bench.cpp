// Rendering the DAV layout to PDF for a DAV of 200 items with one service each, against its floor: the same
// template and data with the event handlers detached. The ratio run / floor is printed at the end with its limit
// (1.3). Detached, every item prints every service, so the floor does more drawing than the run.
#include "platform/report/TReport.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dialogs/KVFIMPGRA.h"
#include "sales/dialogs/tests/DadosImpressaoGraficaTeste.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

korvel::test::TDadosImpressaoGraficaTeste* gDados = nullptr;
std::unique_ptr<TfrmImpGra> gComEventos, gSemEventos;
std::string gPdf;

void Prepara() {
    for (int i = 1; i <= 200; ++i) {
        gDados->Item(std::to_string(i), i % 10 ? "A" : "C", 10 + i);
        gDados->Servico(std::to_string(i), 2);
    }
    const TDadosImpressaoGrafica d = gDados->Dados();
    gComEventos = std::make_unique<TfrmImpGra>(d);
    gSemEventos = std::make_unique<TfrmImpGra>(d);
    gSemEventos->DesligaEventos();
    for (TfrmImpGra* f : {gComEventos.get(), gSemEventos.get()}) {
        f->rpGraficoDAV.DeviceType = "PDFFile";
        f->rpGraficoDAV.TextFileName = gPdf;
        f->rpGraficoDAV.ShowPrintDialog = false;
    }
}

void Imprime(benchmark::State& state, TfrmImpGra& pForm) {
    for (auto _ : state) {
        gDados->Servicos.SetFiltered(false);
        gDados->Adicionais.SetFiltered(false);
        pForm.rpGraficoDAV.Print();
    }
    state.counters["paginas"] = pForm.rpGraficoDAV.PageCount();
}

void ImprimeRun(benchmark::State& state) {
    Imprime(state, *gComEventos);
}

void ImprimeFloor(benchmark::State& state) {
    Imprime(state, *gSemEventos);
}

} // namespace

BENCHMARK(ImprimeFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ImprimeRun)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const char* tmp = std::getenv("TMPDIR");
    gPdf = (std::filesystem::path(tmp ? tmp : "/tmp") / "impressao_grafica_bench.pdf").string();
    korvel::test::TDadosImpressaoGraficaTeste dados;
    gDados = &dados;
    Prepara();
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int rc = 0;
    if (const double r = reporter.Ratio("ImprimeRun", "ImprimeFloor"); r >= 0) {
        std::printf("ImprimeRun %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
        rc = r <= 1.3 ? 0 : 1;
    }
    gComEventos.reset();
    gSemEventos.reset();
    std::error_code ec;
    std::filesystem::remove(gPdf, ec);
    benchmark::Shutdown();
    return rc;
}
