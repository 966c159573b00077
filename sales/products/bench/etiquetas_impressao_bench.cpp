// Rendering 10 000 labels of the built-in format "0" to PDF (1 000 pages of 10) against painting the same texts and
// rounded rectangles at the same places with QPainter on a QPdfWriter (the floor), both in one run. The ratio
// run / floor is printed at the end with its limit (2.0).
#include "platform/report/ReportTemplate.h"
#include "platform/report/TReport.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/products/KVDETQPR.h"
#include "sales/products/KVFRETIQ.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// Ten distinct rows are spread over 10000 labels, 1000 each. The total must stay a multiple of
// both kLinhas and the 10 labels of a page, or the divisions below lose labels.
constexpr int kEtiquetas = 10000, kLinhas = 10;
const std::vector<std::string> kColunas = {"REFPRO", "REFBAS", "DESECF", "CLASS1", "LOCALI", "PESBRU",
                                           "DESMAT", "CLASS2", "MEDUNI", "PESLIQ", "PRECOV", "CLASS4",
                                           "CLASS3", "VLRUNT", "QTDETI", "FATCON"};

// Built once, on the first call, and never deleted, so the form can refer to it until the process
// ends.
TdmEtiquetasProd& Dados() {
    static TdmEtiquetasProd* dm = [] {
        auto* d = new TdmEtiquetasProd;
        d->AfterScrollLigado = false;
        for (const std::string& c : kColunas)
            d->qrImpressao.AddField(c, c == "PRECOV" || c == "VLRUNT" ? ftFloat : ftString, 60);
        d->Impressao.DefineColunas(kColunas);
        for (int i = 0; i < kLinhas; ++i) {
            std::vector<Variant> v;
            // Row 3 holds 13.0 in PRECOV and texts such as "REFPRO-3" elsewhere; Floor composes
            // the same values from the row number.
            for (const std::string& c : kColunas)
                v.push_back(c == "PRECOV" ? Variant(10.0 + i) : Variant(c + "-" + std::to_string(i)));
            d->Impressao.Adiciona(std::move(v), kEtiquetas / kLinhas);
        }
        return d;
    }();
    return *dm;
}

// QGuiApplication keeps references to argc and argv, so they must live as long as it does. The
// static also limits the process to one application, whichever benchmark runs first.
void App() {
    static int argc = 1;
    static char name[] = "etiquetas_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

void Run(benchmark::State& state) {
    App();
    TTempDirectory dir("etiquetas");
    const TListasCaracterizacao caracterizacoes;
    TfrmEtiquetasProdutos formulario(Dados(), caracterizacoes);
    TReport& r = formulario.rpEtiquetasProd;
    r.DeviceType = "PDFFile";
    r.TextFileName = dir.Path() + "/etiquetas.pdf";
    for (auto _ : state) {
        r.Print();
        // A print with too few or too many pages would make the ratio meaningless; 10000 labels
        // must give 1000 pages.
        if (r.PageCount() != kEtiquetas / 10)
            state.SkipWithError("wrong page count");
    }
}

// The built-in layout's elements, painted straight.
void Floor(benchmark::State& state) {
    App();
    TTempDirectory dir("etiquetas");
    // The template is parsed outside the timed loop, so the floor measures painting alone.
    const TReportTemplate modelo = ParseReportTemplate(ModeloEtiquetasProd(), "EtiquetasProd.rtm");
    const TReportBand* detalhe = nullptr;
    // The last detail band wins. The template must have one, as the loop below dereferences it
    // unchecked.
    for (const TReportBand& b : modelo.Bands)
        if (b.Kind == TBandKind::Detail)
            detalhe = &b;
    const QString path = QString::fromStdString(dir.Path() + "/floor.pdf");
    for (auto _ : state) {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        QPainter p(&writer);
        // Device units per millimetre at 600 dpi, about 23.62. Template positions are in
        // millimetres and are scaled by it.
        const double mm = 600 / 25.4;
        QFont font("DejaVu Sans");
        // The millimetre factors cancel out to 8 * 600 / logicalDpiY, which is 8 points at 600
        // dpi.
        font.setPointSizeF(8 * mm * 25.4 / writer.logicalDpiY());
        p.setFont(font);
        const int flags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        for (int n = 0; n < kEtiquetas; ++n) {
            // The writer already starts on a first page, so a new one is needed only before labels
            // 10, 20 and so on.
            if (n > 0 && n % 10 == 0)
                writer.newPage();
            // Labels sit one below the other: label 23 is at position 3, with its top at 6.35 + 3
            // * 27.781 = 89.693 mm.
            const double topo = 6.35 + (n % 10) * 27.781;
            // Labels 0 to 999 show row 0 and label 2345 shows row 2, matching the 1000 copies per
            // row in Dados.
            const int linha = n / (kEtiquetas / kLinhas);
            for (const TReportElement& e : detalhe->Elements) {
                const QRectF rect((6.35 + e.X) * mm, (topo + e.Y) * mm, e.Width * mm, e.Height * mm);
                if (e.Kind == TElementKind::Rectangle) {
                    p.drawRoundedRect(rect, e.Radius * mm, e.Radius * mm);
                    continue;
                }
                QString texto;
                if (e.Kind == TElementKind::Text)
                    texto = QString::fromStdString(e.Text);
                else if (e.Field == "PRECOV")
                    texto = QString::fromStdString(FormatFloat(e.Format, 10.0 + linha));
                else
                    texto = QString::fromStdString(e.Field + "-" + std::to_string(linha));
                p.drawText(rect, flags | (e.Align == TTextAlign::Right ? Qt::AlignRight : Qt::AlignLeft), texto);
            }
        }
        // Ends the painting, and with it the PDF, inside the timed iteration.
        p.end();
    }
}

} // namespace

// The function names are also the keys passed to Ratio in main, so rename them together.
BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Run)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio prints nothing. Exceeding the limit only prints "OVER"; the exit code stays
    // 0.
    if (const double r = reporter.Ratio("Run", "Floor"); r >= 0)
        std::printf("Label print %.3f x floor (limit 2.00) %s\n", r, r <= 2.0 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
