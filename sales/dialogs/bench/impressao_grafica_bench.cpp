// Rendering the DAV layout to PDF for a DAV of 200 items with one service each, against its floor, with its limit
// (1.3).
// Floor: the same template with the event handlers detached, each item's services read from an index built once.
// Each of the two prints the other's way before every timed print of its own, so that both meet the same load.
#include "platform/report/ReportPipeline.h"
#include "platform/report/TReport.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dialogs/KVFIMPGRA.h"
#include "sales/dialogs/tests/DadosImpressaoGraficaTeste.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

korvel::test::TDadosImpressaoGraficaTeste* gDados = nullptr;
std::unique_ptr<TfrmImpGra> gComEventos, gSemEventos;
std::string gPdf;

// The services of the item the report is on, as the handlers' filter would leave them, by their rows.
class TServicosDoItem final : public TReportPipeline {
public:
    // Builds the index in one pass: each SERITE value maps to the record numbers of its services,
    // in dataset order. The rows are not read again for it, so services added after construction
    // stay out of the report, and a record number is only good while the dataset has the same rows
    // in view as during this pass.
    TServicosDoItem(TDataSet& pItens, TDataSet& pServicos)
        : TReportPipeline("plServicos"), itens_(pItens), servicos_(pServicos) {
        for (servicos_.First(); !servicos_.Eof(); servicos_.Next())
            porItem_[servicos_.FieldByName("SERITE").AsString()].push_back(servicos_.RecNo());
    }
    void First() override {
        // NUMITE is trimmed before the lookup, and an item without a number looks under "0". An
        // item with no services gets the shared empty list, so linhas_ is never null and Eof() is
        // true at once.
        const std::string n = Trim(itens_.FieldByName("NUMITE").AsString());
        auto it = porItem_.find(n.empty() ? "0" : n);
        linhas_ = it == porItem_.end() ? &nenhuma_ : &it->second;
        pos_ = 0;
        Posiciona();
    }
    void Next() override {
        if (pos_ < linhas_->size())
            ++pos_;
        Posiciona();
    }
    void Prior() override {
        if (pos_ > 0)
            --pos_;
        Posiciona();
    }
    bool Eof() const override { return pos_ >= linhas_->size(); }
    bool IsEmpty() const override { return linhas_->empty(); }
    Variant Value(const std::string& f) override { return servicos_.FieldByName(f).Value(); }
    TFieldType FieldType(const std::string& f) override { return servicos_.FieldByName(f).DataType(); }
    std::string DisplayText(const std::string& f) override { return servicos_.FieldByName(f).DisplayText(); }
    std::string Bytes(const std::string& f) override {
        TField& c = servicos_.FieldByName(f);
        return c.IsNull() ? std::string() : c.AsString();
    }

private:
    // pos_ equal to the list's size means the end. The dataset then stays on the last row it was
    // given, which is why Eof() goes by pos_ and not by the dataset's own state.
    void Posiciona() {
        if (pos_ < linhas_->size())
            servicos_.SetRecNo((*linhas_)[pos_]);
    }
    TDataSet& itens_;
    TDataSet& servicos_;
    std::map<std::string, std::vector<int>> porItem_;
    const std::vector<int> nenhuma_;
    const std::vector<int>* linhas_ = &nenhuma_;
    size_t pos_ = 0;
};

void Prepara() {
    for (int i = 1; i <= 200; ++i) {
        // Every tenth item gets "C", 20 of the 200, and the others "A"; the last argument runs
        // from 11 to 210.
        gDados->Item(std::to_string(i), i % 10 ? "A" : "C", 10 + i);
        gDados->Servico(std::to_string(i), 2);
    }
    const TDadosImpressaoGrafica d = gDados->Dados();
    gComEventos = std::make_unique<TfrmImpGra>(d);
    gSemEventos = std::make_unique<TfrmImpGra>(d);
    gSemEventos->DesligaEventos();
    // Has to follow the loop that adds the services, because the constructor indexes what is there
    // at that moment.
    gSemEventos->rpGraficoDAV.AddPipeline(std::make_unique<TServicosDoItem>(gDados->Itens, gDados->Servicos));
    for (TfrmImpGra* f : {gComEventos.get(), gSemEventos.get()}) {
        f->rpGraficoDAV.DeviceType = "PDFFile";
        f->rpGraficoDAV.TextFileName = gPdf;
        f->rpGraficoDAV.ShowPrintDialog = false;
    }
}

// One print of the DAV through pForm's template.
bool ImprimeUmaVez(TfrmImpGra& pForm) {
    // Both ways of printing work on the same datasets, so a filter left by one print is dropped
    // before the next. The floor's record numbers also count on the unfiltered rows.
    gDados->Servicos.SetFiltered(false);
    gDados->Adicionais.SetFiltered(false);
    pForm.rpGraficoDAV.Print();
    return true;
}

void Imprime(benchmark::State& state, TfrmImpGra& pForm, TfrmImpGra& pOutro) {
    korvel::test::RunPaired(
        state, [&] { return ImprimeUmaVez(pForm); }, [&] { return ImprimeUmaVez(pOutro); });
    // Shown for both sides: differing page counts would mean that the two did not lay out the same
    // document.
    state.counters["paginas"] = pForm.rpGraficoDAV.PageCount();
}

void ImprimeRun(benchmark::State& state) {
    Imprime(state, *gComEventos, *gSemEventos);
}

void ImprimeFloor(benchmark::State& state) {
    Imprime(state, *gSemEventos, *gComEventos);
}

} // namespace

BENCHMARK(ImprimeFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseManualTime();
BENCHMARK(ImprimeRun)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseManualTime();

int main(int argc, char** argv) {
    korvel::test::InterleaveRepetitions(argc, argv);
    // Has to come before QApplication, which picks its platform plugin when constructed. The last
    // argument, 0, keeps a value already set in the environment.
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
    // A negative ratio skips the check and leaves the exit status at 0. A ratio of exactly 1.3
    // still passes.
    if (const double r = reporter.Ratio("ImprimeRun", "ImprimeFloor"); r >= 0) {
        std::printf("ImprimeRun %.3f x floor (limit 1.30) %s\n", r, r <= 1.3 ? "ok" : "OVER");
        rc = r <= 1.3 ? 0 : 1;
    }
    // The forms are held by globals, which would outlive main's locals. They are released here
    // while dados and the application still exist.
    gComEventos.reset();
    gSemEventos.reset();
    // With an error code, a failed removal neither throws nor changes the exit status.
    std::error_code ec;
    std::filesystem::remove(gPdf, ec);
    benchmark::Shutdown();
    return rc;
}
