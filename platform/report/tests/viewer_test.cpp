/*
 * Drives the report classes as a user would: paging and zooming in the viewer, printing through a
 * dialog answered by code, and editing a template with preview and save. Each test starts from a
 * fixture that fills a data set, writes a small template to a temporary folder and joins both in a
 * TReport. The last tests check that graphic work started on other threads ends up on the
 * application's thread, whether that thread is processing events or waiting for a task pool.
 */
#include "platform/report/ReportPrinting.h"
#include "platform/report/ReportThread.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportTemplateEditor.h"
#include "platform/report/TReportViewer.h"
#include "platform/report/tests/ReportTestData.h"
#include "platform/rtl/TaskPool.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/tests/UiTestApp.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using korvel::test::FillDataSet;
using ::testing::HasSubstr;

namespace {

// A two-page report over a memory dataset, and its template file in a folder of its own.
class ViewerFixture : public ::testing::Test {
protected:
    // The application object comes first because Qt needs one before any widget is built. The
    // template file is written before the report loads it, and the data set is registered under
    // "DADOS", the name the template gives as its pipeline.
    void SetUp() override {
        korvel::test::UiApp();
        std::vector<std::vector<Variant>> rows;
        // Thirty rows in a band 10 high need 300, more than a page 210 high can hold, so the
        // report runs to a second page.
        for (int i = 1; i <= 30; ++i)
            rows.push_back({i, "Item " + std::to_string(i)});
        FillDataSet(data, {{"N", ftInteger}, {"NOME", ftString}}, rows);
        file = dir.Path() + "/Lista.rtm";
        std::ofstream(file) << R"({
  "report": "Lista",
  "pipeline": "DADOS",
  "page": {"width": 148, "height": 210},
  "bands": [
    {"band": "pageHeader", "height": 10, "elements": [
      {"kind": "text", "x": 0, "y": 0, "width": 100, "height": 8, "text": "Lista de itens"}]},
    {"band": "detail", "height": 10, "elements": [
      {"kind": "field", "field": "N", "x": 0, "y": 0, "width": 20, "height": 6},
      {"kind": "field", "field": "NOME", "x": 25, "y": 0, "width": 80, "height": 6}]}
  ]
}
)";
        report.LoadFromFile(file);
        report.AddDataSet("DADOS", data);
    }
    // Members are destroyed in reverse order: the report goes first, then the data set registered
    // with it, and the folder object last.
    TTempDirectory dir{"viewer"};
    std::string file;
    TDataSet data;
    TReport report;
};

TEST_F(ViewerFixture, NavigatesAndZooms) {
    TReportViewer viewer;
    viewer.resize(600, 800);
    viewer.show();
    viewer.SetReport(&report);
    std::vector<int> heard;
    // Set after SetReport, so the list starts with the page announced by PrintToScreen.
    viewer.OnPageChange = [&](int page) { heard.push_back(page); };
    viewer.PrintToScreen();
    ASSERT_EQ(viewer.PageCount(), 2);
    EXPECT_EQ(viewer.CurrentPage(), 1);
    struct Step {
        // Member function pointers let one loop run every command. The repeated NextPage and
        // PriorPage check that moving past either end stays on the last or first page.
        void (TReportViewer::*command)();
        int page;
    } steps[] = {{&TReportViewer::NextPage, 2},  {&TReportViewer::NextPage, 2}, {&TReportViewer::PriorPage, 1},
                 {&TReportViewer::PriorPage, 1}, {&TReportViewer::LastPage, 2}, {&TReportViewer::FirstPage, 1}};
    for (const Step& s : steps) {
        (viewer.*s.command)();
        EXPECT_EQ(viewer.CurrentPage(), s.page);
    }
    // Page numbers out of range are brought to the nearest page: 7 gives 2 and 0 gives 1.
    viewer.GotoPage(7);
    EXPECT_EQ(viewer.CurrentPage(), 2);
    viewer.GotoPage(0);
    EXPECT_EQ(viewer.CurrentPage(), 1);
    // Only real changes are announced: 1 on showing, then 2, 1, 2, 1 from the steps, where the two
    // blocked moves add nothing, then 2 and 1 from the GotoPage calls.
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 1, 2, 1, 2, 1}));

    // The whole page has to fit in the viewport less 16 pixels each way, so the tighter side sets
    // the scale. Ignoring the frame, 584 / 148 is about 3.95 and 784 / 210 about 3.73, so height
    // decides and fitting the width alone gives a larger scale.
    const QSize room = viewer.viewport()->size() - QSize(16, 16);
    viewer.SetZoomMode(TZoomMode::WholePage);
    const double whole = viewer.Scale();
    EXPECT_NEAR(whole, std::min(room.width() / 148.0, room.height() / 210.0), 1e-9);
    viewer.SetZoomMode(TZoomMode::PageWidth);
    EXPECT_GT(viewer.Scale(), whole);
    viewer.SetZoomMode(TZoomMode::Percentage);
    EXPECT_EQ(viewer.ZoomPercentage(), 100);
    // At 100 percent a millimetre on paper takes logical DPI / 25.4 pixels, about 3.78 at 96 DPI.
    EXPECT_NEAR(viewer.Scale(), viewer.logicalDpiX() / 25.4, 1e-9);
    viewer.SetZoomMode(TZoomMode::WholePage);
    EXPECT_DOUBLE_EQ(viewer.Scale(), whole);

    viewer.NextPage();
    // QPixmap::save does not create folders, so the folder has to exist first.
    std::filesystem::create_directories(KORVEL_BINARY_DIR "/screenshots");
    EXPECT_TRUE(viewer.grab().save(KORVEL_BINARY_DIR "/screenshots/report_viewer.png"));
}

TEST_F(ViewerFixture, PrintsThroughTheAnsweredDialog) {
    const std::string pdf = dir.Path() + "/impresso.pdf";
    int asked = 0;
    {
        // The answerer takes the dialog's place while the scope object lives. Returning true goes
        // on with the printing to the file set on the printer; the inner block ends this scope
        // before the cancelling one below begins.
        TPrintDialogAnswererScope scope([&](QPrinter& printer) {
            ++asked;
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        });
        report.DeviceType = "Printer";
        report.ShowPrintDialog = true;
        EXPECT_TRUE(report.Print());
    }
    EXPECT_EQ(asked, 1);
    // Needs the pdfinfo program on the machine; it reads the page count from the file actually
    // written.
    const auto info = korvel::test::RunProgram({"pdfinfo", pdf});
    ASSERT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_THAT(info.Output, ::testing::ContainsRegex("Pages: +2"));

    // The device type and dialog setting are still those set above. Returning false cancels, and
    // Print has to report that as false.
    TPrintDialogAnswererScope cancel([](QPrinter& printer) {
        printer.setOutputFileName(QStringLiteral("/nonexistent/never.pdf"));
        return false;
    });
    EXPECT_FALSE(report.Print());
}

TEST_F(ViewerFixture, EditorChecksPreviewsAndSavesTheTemplate) {
    TReportTemplateEditor editor(report);
    EXPECT_THAT(editor.Text().toStdString(), HasSubstr("Lista de itens"));
    EXPECT_TRUE(editor.CheckSyntax());
    EXPECT_TRUE(editor.Preview());
    EXPECT_EQ(editor.PreviewViewer().PageCount(), 2);

    QString broken = editor.Text();
    broken.replace("\"height\": 10, \"elements\": [\n      {\"kind\": \"field\"",
                   "\"height\": 10 \"elements\": [\n      {\"kind\": \"field\"");
    editor.SetText(broken);
    EXPECT_FALSE(editor.Save());
    EXPECT_THAT(editor.StatusText().toStdString(), HasSubstr("linha 8"));
    EXPECT_EQ(report.Template().Bands.size(), 2u);

    // Taller detail bands: the same rows need more pages.
    QString changed = editor.Text();
    // Works on the broken text: it looks for the version without the comma, puts the comma back
    // and doubles the height.
    changed.replace("\"height\": 10 \"elements\": [\n      {\"kind\": \"field\"",
                    "\"height\": 20, \"elements\": [\n      {\"kind\": \"field\"");
    // The ampersand and the accented letter must come through the editor, the rendering and the
    // file unchanged.
    changed.replace("Lista de itens", "Itens & preços");
    editor.SetText(changed);
    ASSERT_TRUE(editor.Save()) << editor.StatusText().toStdString();
    EXPECT_EQ(report.Template().Bands[1].Height, 20);
    EXPECT_EQ(report.Render().PageCount(), 4);
    EXPECT_EQ(report.Pages().Pages[0].Ops[0].Text, "Itens & preços");
    // A second report reads the file from disk, which shows that Save wrote it and did not only
    // update the report in memory.
    TReport reread;
    reread.LoadFromFile(file);
    EXPECT_EQ(reread.Template().Bands[0].Elements[0].Text, "Itens & preços");
}

} // namespace

// In a Qt program the graphic work handed over from another thread runs on the application's thread.
TEST_F(ViewerFixture, GraphicJobsOfOtherThreadsRunOnTheApplicationsThread) {
    std::atomic<bool> pronto{false};
    QThread* onde = nullptr;
    std::thread outro([&] {
        RunGraphicJob([&] { onde = QThread::currentThread(); });
        pronto = true;
    });
    // This thread must keep handling events, because the job runs on it; joining at once would
    // block the very thread the other one is waiting for. The flag is set only after RunGraphicJob
    // returns, so the pointer is written by then.
    while (!pronto)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    outro.join();
    EXPECT_EQ(onde, QCoreApplication::instance()->thread());
}

// The application's thread waiting for the pool does not stop a task that hands it graphic work.
TEST_F(ViewerFixture, WaitingForThePoolStillRunsTheGraphicJobsOfItsTasks) {
    // The single worker hands its job to this thread, which processes no events itself here.
    // WaitIdle therefore has to run the job while it waits, or each thread would wait for the
    // other.
    TTaskPool pool(1);
    QThread* onde = nullptr;
    pool.Run([&] { RunGraphicJob([&] { onde = QThread::currentThread(); }); });
    pool.WaitIdle();
    EXPECT_EQ(onde, QCoreApplication::instance()->thread());
}
