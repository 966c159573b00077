// Rendering the DAV layout to PDF for a DAV of 200 items with one service each, against its floor: the same
// template and data with the event handlers detached. The ratio run / floor is printed at the end with its limit
// (1.3). Detached, every item prints every service, so the floor does more drawing than the run.
#include "platform/data/TDataSet.h"
#include "platform/report/TReport.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dialogs/KVFIMPGRA.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

TDataSet gPedido, gItens, gServicos, gAdicionais, gVazio;
std::unique_ptr<TfrmImpGra> gComEventos, gSemEventos;
std::string gPdf;

void Prepara() {
    for (const char* c : {"CODFIL", "NUMPED", "FILCLI", "CODCLI", "NOME_COMPLETO", "APROVA"})
        gPedido.AddField(c, ftString, 60);
    gPedido.AddField("PED_EM", ftDateTime);
    gPedido.AddField("VLRTOT", ftFloat);
    gPedido.Open();
    gPedido.Append();
    gPedido.FieldByName("NUMPED").SetAsString("00000200");
    gPedido.FieldByName("APROVA").SetAsString("A");
    gPedido.Post();
    for (const char* c : {"NUMITE", "FLGEST", "SITITE", "REFPRO", "DESMAT", "DESTIPENT"})
        gItens.AddField(c, ftString, 40);
    gItens.AddField("QTDITE", ftFloat);
    gItens.AddField("VLRCUS", ftFloat);
    gServicos.AddField("SERITE", ftString, 10);
    gServicos.AddField("TOTAL", ftFloat);
    gAdicionais.AddField("NUMITE", ftInteger);
    gAdicionais.AddField("VALSAD", ftFloat);
    for (TDataSet* d : {&gItens, &gServicos, &gAdicionais, &gVazio})
        d->Open();
    for (int i = 1; i <= 200; ++i) {
        gItens.Append();
        gItens.FieldByName("NUMITE").SetAsString(std::to_string(i));
        gItens.FieldByName("FLGEST").SetAsString(i % 10 ? "A" : "C");
        gItens.FieldByName("SITITE").SetAsString("Em aberto");
        gItens.FieldByName("DESMAT").SetAsString("Produto " + std::to_string(i));
        gItens.FieldByName("QTDITE").SetAsFloat(1);
        gItens.FieldByName("VLRCUS").SetAsFloat(10 + i);
        gItens.Post();
        gServicos.Append();
        gServicos.FieldByName("SERITE").SetAsString(std::to_string(i));
        gServicos.FieldByName("TOTAL").SetAsFloat(2);
        gServicos.Post();
    }
    TDadosImpressaoGrafica d;
    d.Pedido = &gPedido;
    d.Itens = &gItens;
    d.Servicos = &gServicos;
    d.ServicoAdicional = &gAdicionais;
    d.IndicadoresCliente = d.DocumentosFiscais = d.Sugestao = &gVazio;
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
        gServicos.SetFiltered(false);
        gAdicionais.SetFiltered(false);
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
