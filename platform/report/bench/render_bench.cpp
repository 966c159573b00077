// Rendering a 200-page report of 10 000 rows to PDF, against drawing the same texts at the same
// places straight through QPainter on a QPdfWriter (the floor).
#include "platform/data/TDataSet.h"
#include "platform/report/ReportGraphicDevices.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/TReport.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TempFile.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kRows = 10000;
// Has to agree with the template: 297 mm less the margins and the 10 mm header leaves 267 mm, and
// 267 / 5.3 is 50.4, so 50 rows fit. 10000 / 50 gives the 200 pages that are checked below.
constexpr int kRowsPerPage = 50;
// In millimetres, repeating the template's margins, header height and row height. Change them
// together, or the two benchmarks no longer draw at the same places.
constexpr double kLeft = 10, kTop = 10, kHeader = 10, kRow = 5.3;

const char* kTemplate = R"({"report": "Bench", "pipeline": "ROWS",
  "page": {"width": 210, "height": 297, "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "bands": [
    {"band": "pageHeader", "height": 10, "elements": [
      {"kind": "text", "x": 0, "y": 0, "width": 120, "height": 6, "text": "Relatório de vendas"},
      {"kind": "system", "value": "page", "text": "Página ", "x": 150, "y": 0, "width": 40, "height": 6,
       "align": "right"}]},
    {"band": "detail", "height": 5.3, "elements": [
      {"kind": "field", "field": "N", "format": "00000000", "x": 0, "y": 0, "width": 25, "height": 5},
      {"kind": "field", "field": "DESCR", "x": 30, "y": 0, "width": 110, "height": 5},
      {"kind": "field", "field": "VALOR", "format": "#,##0.00", "x": 150, "y": 0, "width": 40, "height": 5,
       "align": "right"}]}]})";

// Filled at the first call and then shared by both benchmarks, so the building is paid once. The
// cursor is shared too, which is why a reader has to start with First.
TDataSet& Rows() {
    static TDataSet* ds = [] {
        auto* d = new TDataSet;
        d->AddField("N", ftInteger);
        d->AddField("DESCR", ftString, 60);
        d->AddField("VALOR", ftCurrency);
        d->Open();
        for (int i = 1; i <= kRows; ++i) {
            d->Append();
            d->Fields(0).SetAsInteger(i);
            d->Fields(1).SetAsString("Produto de teste número " + std::to_string(i));
            d->Fields(2).SetAsCurrency(Currency::FromRaw(i * 12345LL));
            d->Post();
        }
        return d;
    }();
    return *ds;
}

void App() {
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does. The
    // static pointer lets both benchmarks call this while just one application is created.
    static int argc = 1;
    static char name[] = "report_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

void BM_ReportToPdf(benchmark::State& state) {
    App();
    TTempDirectory dir("bench");
    TReport report;
    report.SetTemplate(ParseReportTemplate(kTemplate, "Bench.rtm"));
    report.AddDataSet("ROWS", Rows());
    report.DeviceType = "PDFFile";
    report.TextFileName = dir.Path() + "/report.pdf";
    // Template, data set and directory are set up outside the timed loop. Each pass measures a
    // full Print, which lays the report out again and writes the PDF.
    for (auto _ : state) {
        report.Print();
        // Reads the pages Print has just stored, so the check causes no second rendering. Another
        // page count would mean the two benchmarks did different work.
        if (report.PageCount() != kRows / kRowsPerPage)
            state.SkipWithError("wrong page count");
    }
}

void BM_StraightQPainterPdf(benchmark::State& state) {
    App();
    TTempDirectory dir("bench");
    // The same texts, formatted beforehand, so that only the drawing is measured.
    std::vector<std::array<QString, 3>> texts;
    TDataSet& ds = Rows();
    for (ds.First(); !ds.Eof(); ds.Next())
        texts.push_back({QString::fromStdString(FormatFloat("00000000", ds.Fields(0).AsInteger())),
                         QString::fromStdString(ds.Fields(1).AsString()),
                         QString::fromStdString(FormatCurr("#,##0.00", ds.Fields(2).AsCurrency()))});
    const QString path = QString::fromStdString(dir.Path() + "/straight.pdf");
    for (auto _ : state) {
        QPdfWriter writer(path);
        writer.setResolution(600);
        // No margins on the writer, as kLeft and kTop already include them in the coordinates.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        QPainter p(&writer);
        // Device units per millimetre at 600 dots an inch, about 23.6; rect uses it to turn
        // millimetres into device units.
        const double mm = 600 / 25.4;
        QFont font("DejaVu Sans");
        // The millimetre factors cancel out to 10 * 600 / logicalDpiY, which is 10 points when the
        // writer reports 600.
        font.setPointSizeF(10 * mm * 25.4 / writer.logicalDpiY());
        p.setFont(font);
        auto rect = [&](double x, double y, double w, double h) { return QRectF(x * mm, y * mm, w * mm, h * mm); };
        const int flags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        for (int page = 0; page < kRows / kRowsPerPage; ++page) {
            if (page > 0)
                writer.newPage();
            p.drawText(rect(kLeft, kTop, 120, 6), flags | Qt::AlignLeft, QStringLiteral("Relatório de vendas"));
            // Starts at 160 mm and is 40 wide, so the right-aligned text ends at 200 mm, on the
            // right margin.
            p.drawText(rect(kLeft + 150, kTop, 40, 6), flags | Qt::AlignRight,
                       QStringLiteral("Página ") + QString::number(page + 1));
            for (int i = 0; i < kRowsPerPage; ++i) {
                // Rows run on across pages: row 7 of page index 3 is text 157.
                const auto& t = texts[page * kRowsPerPage + i];
                // The first row starts at 20 mm and the last at 20 + 49 * 5.3 = 279.7, so its 5 mm
                // box ends above the bottom margin at 287.
                const double y = kTop + kHeader + i * kRow;
                p.drawText(rect(kLeft, y, 25, 5), flags | Qt::AlignLeft, t[0]);
                p.drawText(rect(kLeft + 30, y, 110, 5), flags | Qt::AlignLeft, t[1]);
                p.drawText(rect(kLeft + 150, y, 40, 5), flags | Qt::AlignRight, t[2]);
            }
        }
        // Finishes the document within the timed pass, so that writing it out counts.
        p.end();
    }
}

} // namespace

BENCHMARK(BM_StraightQPainterPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
