// The PDF of a 50-item NF-e through GeraPDFPeloXML, against its floor measured in the same run: parsing the same
// XML with libxml2 and drawing the same pages (texts, frames, lines and bars, laid out beforehand) straight
// through QPainter on a QPdfWriter, as the report layer's render_bench does. The ratio is printed at the end
// with its limit (2.0).
#include "fiscal/edocs/vault/KVUServicoImpressoesNFe.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/report/NFeDANFEReport.h"
#include "platform/report/ReportPages.h"
#include "platform/report/ReportRenderer.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RatioReporter.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The company that main puts into the configuration is registered under this number.
constexpr const char* kCNPJ = "11222333000181";
// The three globals below are filled by main before the benchmarks run, and the timed code only
// reads them.
std::string gXML;
TRenderedReport gPaginas;
// File names are appended to it without a separator, so it has to end in one.
std::string gPasta;

// The checked-in note with its items repeated up to 50.
std::string Nota50Itens() {
    std::string xml =
        ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/vault/tests/data/nfeproc_autorizada.xml");
    // Everything from the first item up to <total> is replaced, so the number of items in the
    // checked-in note doesn't matter. What follows <total> stays as it is.
    const auto inicio = xml.find("<det nItem=\"1\">");
    const auto fim = xml.find("<total>");
    // The + 6 takes in the closing tag itself, "</det>" being 6 characters long.
    const std::string item = xml.substr(inicio, xml.find("</det>", inicio) + 6 - inicio);
    std::string itens;
    for (int i = 1; i <= 50; ++i) {
        std::string d = item;
        // The counts 9 and 18 are the lengths of the searched texts and must change with them. If
        // a text is missing from the item, find gives npos and replace throws std::out_of_range.
        d.replace(d.find("nItem=\"1\""), 9, "nItem=\"" + std::to_string(i) + "\"");
        d.replace(d.find("PRODUTO DE TESTE 1"), 18, "PRODUTO DE TESTE NUMERO " + std::to_string(i));
        itens += d;
    }
    return xml.replace(inicio, fim - inicio, itens);
}

void GeraPDFPeloXML(benchmark::State& state) {
    TServicoImpressoesNFe servico;
    for (auto _ : state) {
        const std::string pdf = servico.GeraPDFPeloXML(gXML, "CANHOTO");
        // A call that fails quickly must not pass as a fast one, so a result under 1000 bytes ends
        // the benchmark with an error. SkipWithError doesn't leave the loop by itself, hence the
        // break.
        if (pdf.size() < 1000) {
            state.SkipWithError("no PDF");
            break;
        }
        benchmark::DoNotOptimize(pdf.data());
    }
}

// The factor mm is device units per millimetre: at 600 dpi it is 600 / 25.4 = 23.62, so a 210 mm
// page is about 4961 units wide.
void PintaDireto(QPainter& p, const TRenderedPage& pagina, double mm, int dpi) {
    for (const TDrawOp& op : pagina.Ops) {
        const QRectF r(op.X * mm, op.Y * mm, op.Width * mm, op.Height * mm);
        switch (op.Kind) {
        case TDrawKind::Text: {
            QFont f(QString::fromStdString(op.FontName));
            // Scales the point size by the ratio of the drawing resolution to the painter's
            // logical one. When both are 600 the factors cancel and 10 pt stays 10 pt.
            f.setPointSizeF(op.FontSize * mm * 25.4 / dpi);
            f.setBold(op.Bold);
            p.setFont(f);
            // TextDontClip lets a text wider than its box run on instead of being cut.
            p.drawText(r, Qt::AlignTop | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip,
                       QString::fromStdString(op.Text));
            break;
        }
        case TDrawKind::Line:
            // The box's diagonal is the line: zero height gives a horizontal one, zero width a
            // vertical one.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case TDrawKind::Rectangle:
            p.drawRect(r);
            break;
        case TDrawKind::Barcode: {
            // Each character of the text is one module of equal width, and '1' is a bar. 100
            // characters in a 50 mm box give modules of 0.5 mm.
            const double m = r.width() / static_cast<double>(op.Text.size());
            for (size_t i = 0; i < op.Text.size(); ++i)
                if (op.Text[i] == '1')
                    p.fillRect(QRectF(r.x() + static_cast<double>(i) * m, r.y(), m, r.height()), Qt::black);
            break;
        }
        // Pictures aren't drawn, so they add nothing to the floor's time.
        case TDrawKind::Picture:
            break;
        }
    }
}

void LibXml2EQPainter(benchmark::State& state) {
    const QString arquivo = QString::fromStdString(gPasta + "direto.pdf");
    for (auto _ : state) {
        // The tree is freed at once, since only the cost of parsing counts here.
        xmlDocPtr doc = xmlReadMemory(gXML.data(), static_cast<int>(gXML.size()), "nota.xml", nullptr, 0);
        if (!doc) {
            state.SkipWithError("xml");
            break;
        }
        xmlFreeDoc(doc);
        QPdfWriter writer(arquivo);
        constexpr int dpi = 600;
        writer.setResolution(dpi);
        // Without margins the painter's origin is the corner of the page, from which the positions
        // are scaled.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        QPainter p(&writer);
        for (int i = 0; i < gPaginas.PageCount(); ++i) {
            // The writer already has its first page when painting begins, so only later pages are
            // asked for.
            if (i > 0)
                writer.newPage();
            PintaDireto(p, gPaginas.Pages[static_cast<size_t>(i)], dpi / 25.4, writer.logicalDpiY());
        }
        // Ending the painter completes the PDF, which keeps that work inside the timed loop.
        p.end();
    }
}

} // namespace

BENCHMARK(LibXml2EQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(GeraPDFPeloXML)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // QGuiApplication keeps references to the count and the array, so they must outlive it. The
    // offscreen platform lets the run do without a display.
    static int qargc = 3;
    static char a0[] = "danfe_bench", a1[] = "-platform", a2[] = "offscreen";
    static char* qargv[] = {a0, a1, a2, nullptr};
    QGuiApplication app(qargc, qargv);

    TTempDirectory pasta("danfe_bench");
    gPasta = pasta.Path();
    std::filesystem::current_path(gPasta);
    // Without the recursive option this copies only the files directly inside Report, not its
    // subfolders.
    std::filesystem::copy(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/vault/Report", gPasta + "Report");
    gXML = Nota50Itens();
    auto cfg = std::make_unique<TCfgMiddleware>();
    auto e = std::make_unique<TCfgEmpresa>();
    e->CNPJ = kCNPJ;
    e->Certificado->Caminho = gPasta + "certificado.pfx";
    e->Certificado->Senha = "senha";
    e->ImpressaoNFe->PathPDF = gPasta + "PDF";
    cfg->ListaCfgEmpresa.push_back(std::move(e));
    GetMiddleware().SetConfig(std::move(cfg));
    GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());

    // The floor draws the pages the layer lays out for this note.
    TACBrNFe nfe;
    nfe.NotasFiscais.LoadFromString(gXML);
    TACBrNFeDANFEFR danfe;
    danfe.FastFile = gPasta + "Report/DANFeRetrato_Korvel.fr3";
    // Laid out once and outside the timing, so the floor pays for drawing alone.
    gPaginas = danfe.PaginasDANFE(nfe.NotasFiscais.Items(0));

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A negative ratio means there is nothing to compare, and no line is printed.
    const double r = reporter.Ratio("GeraPDFPeloXML", "LibXml2EQPainter");
    if (r >= 0)
        std::printf("GeraPDFPeloXML %.3f x floor (limit 2.00) %s\n", r, r <= 2.0 ? "ok" : "OVER");
    GetMiddleware().SetIni(nullptr);
    GetMiddleware().SetConfig(nullptr);
    // Leaves the temporary folder before pasta goes out of scope.
    std::filesystem::current_path("/");
    return 0;
}
