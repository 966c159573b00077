/*
 * Prints one sample report to PDF, HTML, spreadsheet, RTF and page image files and checks what was
 * written with outside programs or QImage. The fixture seeds a PostgreSQL table, opens two queries
 * over it and hands them to the report as VENDAS and FILTROS. A test then calls Export with a
 * device name and a file name, and gets back the path to inspect. The expected figures follow from
 * the seeded rows, so a change to the inserts or to Vendas.rtm reaches several tests at once.
 */
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/report/ReportGraphicDevices.h"
#include "platform/report/TReport.h"
#include "platform/report/tests/ReportTestData.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/tests/UiTestApp.h"

#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using korvel::test::RunProgram;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Binary mode keeps the bytes as written; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A failing program is recorded with its output and the test goes on. EXPECT is needed here
// because the fatal ASSERT macros only work in functions returning void.
std::string Tool(const std::vector<std::string>& argv) {
    const auto r = RunProgram(argv);
    EXPECT_EQ(r.ExitCode, 0) << argv[0] << ": " << r.Output;
    return r.Output;
}

// The sample report over a seeded query: three customers, 60 sales, two pages.
class SampleReport : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::UiApp();
        korvel::test::OpenTestConnection(conn, db);
        conn.ExecSQL("CREATE TABLE T_VENDA (NUMERO INTEGER, CLIENTE VARCHAR(40), DESCRICAO VARCHAR(60), "
                     "EMISSAO DATE, VALOR NUMERIC(15,2))");
        // Numbers 1 to 20 go to Ana, 21 to 40 to Bruno and 41 to 60 to Carla, each worth ten times
        // its number. Number 7 is dated 1 March plus 7 days, which is 08/03/2026.
        conn.ExecSQL("INSERT INTO T_VENDA SELECT n, CASE WHEN n <= 20 THEN 'Ana & Filhos' WHEN n <= 40 "
                     "THEN 'Bruno Ação' ELSE 'Carla' END, 'Produto ' || n, DATE '2026-03-01' + (n % 28), n * 10 "
                     "FROM generate_series(1, 60) n");
        // One row gets markup characters and cents, so escaping and number formatting are both
        // exercised; its value goes from 70 to 1234.5, which raises the totals by 1164.5.
        conn.ExecSQL("UPDATE T_VENDA SET DESCRICAO = 'Parafuso <M6> & porca', VALOR = 1234.5 WHERE NUMERO = 7");
        // The order keeps the rows of a customer together, as the three groups of the report need.
        vendas.SQL().Add("SELECT NUMERO, CLIENTE, DESCRICAO, EMISSAO, VALOR FROM T_VENDA ORDER BY CLIENTE, NUMERO");
        vendas.Open();
        filtros.SQL().Add("SELECT CAST(:FILTROS AS VARCHAR(200)) AS FILTROS FROM DUAL");
        filtros.ParamByName("FILTROS").SetAsString("Período: 01/03/2026 a 31/03/2026");
        filtros.Open();
        report.LoadFromFile(korvel::test::ReportData("Vendas.rtm"));
        report.AddQuery("VENDAS", vendas);
        report.AddQuery("FILTROS", filtros);
        // A fixed print time keeps the output the same whatever day the test runs.
        report.PrintDateTime = EncodeDateTime(2026, 3, 31, 18, 5, 0, 0);
        report.ShowPrintDialog = false;
    }
    std::string Export(const std::string& device, const std::string& name) {
        report.DeviceType = device;
        report.TextFileName = dir.Path() + "/" + name;
        EXPECT_TRUE(report.Print());
        return report.TextFileName;
    }

    // Members are destroyed in reverse order: the report goes before the queries, and the queries
    // before the connection they point to.
    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    TDbQuery vendas{&conn};
    TDbQuery filtros{&conn};
    TReport report;
    TTempDirectory dir{"devices"};
};

TEST_F(SampleReport, PdfHasTwoPagesWithFormattedValues) {
    const std::string pdf = Export("PDFFile", "vendas.pdf");
    EXPECT_THAT(Tool({"pdfinfo", pdf}), ::testing::ContainsRegex("Pages: +2"));
    Tool({"pdftotext", "-layout", pdf, dir.Path() + "/vendas.txt"});
    const std::string text = ReadFile(dir.Path() + "/vendas.txt");
    // Ana's total is 10 * (1 + ... + 20) = 2100 plus the 1164.5 added to number 7, so 3.264,50.
    // The general total is 10 * (1 + ... + 60) = 18300 plus the same 1164.5, so 19.464,50.
    for (const char* expected : {"Vendas por cliente", "Período: 01/03/2026 a 31/03/2026", "Parafuso <M6> & porca",
                                 "1.234,50", "00000007", "08/03/2026", "Bruno Ação", "Total do cliente", "3.264,50",
                                 "Total geral", "19.464,50", "Página 1", "de 2", "31/03/2026"})
        EXPECT_THAT(text, HasSubstr(expected));
    // The picture of page 1 goes to the build directory, not the temporary one, so it is still
    // there after the test. With -singlefile, pdftoppm adds no page number to the name.
    std::filesystem::create_directories(KORVEL_BINARY_DIR "/screenshots");
    Tool({"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf,
          KORVEL_BINARY_DIR "/screenshots/report_sample_page1"});
    EXPECT_TRUE(std::filesystem::exists(KORVEL_BINARY_DIR "/screenshots/report_sample_page1.png"));
}

TEST_F(SampleReport, HtmlExportsAreValidAndEscaped) {
    // The two names differ in extension so that the second export leaves the first file alone; the
    // page2 check below reads the .htm one.
    for (const auto& [device, name] : {std::pair{"HTMLFile", "vendas.html"}, {"HTMLLayerFile", "vendas.htm"}}) {
        const std::string path = Export(device, name);
        const auto lint = RunProgram({"xmllint", "--html", "--noout", path});
        EXPECT_EQ(lint.ExitCode, 0) << device;
        // The linter can warn and still exit with 0, so its output has to be empty as well.
        EXPECT_EQ(lint.Output, "") << device;
        const std::string html = ReadFile(path);
        EXPECT_THAT(html, HasSubstr("Parafuso &lt;M6&gt; &amp; porca")) << device;
        EXPECT_THAT(html, HasSubstr("Ana &amp; Filhos")) << device;
        EXPECT_THAT(html, HasSubstr("1.234,50")) << device;
        EXPECT_THAT(html, Not(HasSubstr("<M6>"))) << device;
    }
    EXPECT_THAT(ReadFile(dir.Path() + "/vendas.htm"), HasSubstr("id=\"page2\""));
}

TEST_F(SampleReport, XlsxHoldsTheBandLinesAsRows) {
    const std::string xlsx = Export("ExcelFile", "vendas.xls");
    const std::string out = dir.Path() + "/xlsx";
    Tool({"python3", "-m", "zipfile", "-e", xlsx, out});
    const std::string sheet = out + "/xl/worksheets/sheet1.xml";
    const std::string strings = out + "/xl/sharedStrings.xml";
    Tool({"xmllint", "--noout", sheet, strings});
    // The cell texts are looked up in the shared strings part, in their XML-escaped form; the
    // sheet itself serves only to count rows.
    const std::string shared = ReadFile(strings);
    for (const char* expected : {"Parafuso &lt;M6&gt; &amp; porca", "1.234,50", "Total do cliente", "Bruno Ação"})
        EXPECT_THAT(shared, HasSubstr(expected));
    // A row per band line: 2 page headers of 2 lines, title, 3 groups of header and footer, 60 rows,
    // summary and 2 page footers.
    const std::string rows = ReadFile(sheet);
    size_t count = 0;
    for (size_t at = rows.find("<row "); at != std::string::npos; at = rows.find("<row ", at + 1))
        ++count;
    EXPECT_EQ(count, 4u + 1 + 6 + 60 + 1 + 2);
}

TEST_F(SampleReport, RtfHoldsTheTexts) {
    const std::string rtf = Export("RTFFile", "vendas.rtf");
    const std::string text = Tool({"unrtf", "--text", rtf});
    for (const char* expected : {"Parafuso <M6> & porca", "1.234,50", "Total geral", "19.464,50"})
        EXPECT_THAT(text, HasSubstr(expected));
}

TEST_F(SampleReport, PageFilesHaveThePageSizeAtTheResolution) {
    report.GraphicResolution = 50;
    for (const char* ext : {".bmp", ".jpg"}) {
        Export("GraphicFile", std::string("IMGxxxxx") + ext);
        for (int page = 1; page <= 2; ++page) {
            const std::string name = dir.Path() + "/IMG0000" + std::to_string(page) + ext;
            QImage img(QString::fromStdString(name));
            ASSERT_FALSE(img.isNull()) << name;
            // An A4 page of 210 x 297 mm at 50 dots an inch gives 413 x 585 pixels after rounding.
            // The page number takes the place of the x's in the file name, padded to five digits.
            EXPECT_EQ(img.width(), std::lround(210 / 25.4 * 50)) << name;
            EXPECT_EQ(img.height(), std::lround(297 / 25.4 * 50)) << name;
        }
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/IMG00003" + ext));
    }
}

} // namespace
