// A plain program without a Qt application: the layer's own graphic thread does the drawing.
#include "platform/report/Code128.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportGraphicDevices.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportThread.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using korvel::test::RunProgram;

namespace {

TReportTemplate Modelo(const std::string& codigo) {
    return ParseReportTemplate(R"({"report": "Etiqueta", "page": {"width": 150, "height": 60},
      "bands": [{"band": "title", "height": 40, "elements": [
        {"kind": "text", "x": 0, "y": 0, "width": 130, "height": 6, "text": "CODIGO )" +
                                   codigo + R"("},
        {"kind": "barcode", "x": 0, "y": 10, "width": 100, "height": 15, "text": ")" +
                                   codigo + R"("}]}]})",
                               "etiqueta.rtm");
}

} // namespace

TEST(Code128, SymbolsCheckDigitAndCodeSets) {
    // start C (211232), 12, 34, check (105 + 12 + 2*34 = 185 % 103 = 82: 121241), stop (2331112)
    EXPECT_EQ(Code128Modules("1234"), "11010011100"
                                      "10110011100"
                                      "10001011000"
                                      "10010011110"
                                      "1100011101011");
    // odd digits go in code set B: start B, 'A' is 33, check (104 + 33) % 103 = 34 (131123)
    EXPECT_EQ(Code128Modules("A").substr(0, 22), "11010010000"
                                                 "10100011000");
    EXPECT_EQ(Code128Modules("123").size(), 11u * 6 + 2);
    EXPECT_THROW(Code128Modules(""), EReportError);
    EXPECT_THROW(Code128Modules("ação"), EReportError);
    EXPECT_THROW(ParseReportTemplate(R"({"bands": [{"band": "title", "elements": [{"kind": "barcode"}]}]})", "x.rtm"),
                 EReportError);
}

TEST(ReportThread, APlainProgramDrawsOnTheLayersThreadAndReadsTheBarcodeBack) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const std::string chave = "35240311222333000181550010000012341202403150";
    const TRenderedReport r = RenderReport(Modelo(chave), {}, TDateTime(45000.5));
    ASSERT_EQ(r.Pages.at(0).Ops.at(1).Kind, TDrawKind::Barcode);

    TTempDirectory pasta("barcode");
    // two callers at once: one thread draws, one job after the other
    std::thread outro([&] { ExportPdf(r, pasta.Path() + "b.pdf", "b"); });
    ExportPdf(r, pasta.Path() + "a.pdf", "a");
    outro.join();
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_NE(QCoreApplication::instance()->thread(), QThread::currentThread());

    const auto texto = RunProgram({"pdftotext", pasta.Path() + "a.pdf", "-"});
    EXPECT_NE(texto.Output.find("CODIGO " + chave), std::string::npos) << texto.Output;
    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "200", "-png", "-singlefile", pasta.Path() + "b.pdf", pasta.Path() + "b"})
                  .ExitCode,
              0);
    const auto lido = RunProgram({"zbarimg", "--raw", "-q", "-Sdisable", "-Scode128.enable", pasta.Path() + "b.png"});
    EXPECT_NE(lido.Output.find("\n" + chave + "\n"), std::string::npos) << lido.Output; // stderr comes first

    // a job's error comes back to its caller
    EXPECT_THROW(RunGraphicJob([] { throw EReportError("falhou"); }), EReportError);
    int n = 0;
    RunGraphicJob([&] { RunGraphicJob([&] { ++n; }); }); // a job handing over another runs it at once
    EXPECT_EQ(n, 1);
}
