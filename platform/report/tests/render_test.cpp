/*
 * Checks how report templates are laid out into pages and what some devices make of the result. A
 * typical test fills memory datasets, parses a JSON template, adds the datasets under the pipeline
 * names the template uses, renders, and compares the texts and positions of the drawing operations
 * page by page. Page and band heights are chosen so that the page breaks can be worked out by
 * hand, which means that changing one height usually moves the expected texts to other pages.
 * Other tests print to a file and compare bytes, pixels or extracted text, and several check that
 * a faulty template or setting raises EReportError.
 */
#include "platform/report/ReportError.h"
#include "platform/report/ReportFileDevices.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportTextGrid.h"
#include "platform/report/TReport.h"
#include "platform/report/tests/ReportTestData.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/ui/tests/UiTestApp.h"

#include <QBuffer>
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using korvel::test::FillDataSet;
using korvel::test::ReportData;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The name stands in for the template's file name, which error messages may quote, as the chart
// test checks.
TReportTemplate Parse(const std::string& json, const std::string& name = "Teste.rtm") {
    return ParseReportTemplate(json, name);
}

// Keeps the order of the page's operations and leaves out the other kinds, so an index into this
// list matches an index into Ops only on pages that hold nothing but text.
std::vector<std::string> Texts(const TRenderedPage& page) {
    std::vector<std::string> out;
    for (const TDrawOp& op : page.Ops)
        if (op.Kind == TDrawKind::Text)
            out.push_back(op.Text);
    return out;
}

// Opened in binary so that line ends and encoded characters are compared exactly as the device
// wrote them.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Render : public ::testing::Test {
protected:
    void SetUp() override { korvel::test::UiApp(); }
};

TEST_F(Render, GroupFootersSumTheirGroupAndShowItsLastRow) {
    TDataSet vendas;
    FillDataSet(vendas, {{"CLIENTE", ftString}, {"VALOR", ftCurrency}},
                {{"Ana", Currency(10.5)},
                 {"Ana", Currency(20)},
                 {"Bruno", Currency(1234.5)},
                 {"Carla", Currency(1)},
                 {"Carla", Currency(2)}});
    TReport report;
    report.SetTemplate(Parse(R"({"pipeline": "VENDAS", "page": {"margins": {"left": 0, "top": 0}}, "bands": [
        {"band": "groupHeader", "group": "CLIENTE", "height": 5,
         "elements": [{"kind": "field", "field": "CLIENTE", "x": 0, "y": 0}]},
        {"band": "detail", "height": 5,
         "elements": [{"kind": "field", "field": "VALOR", "format": "#,##0.00", "x": 10, "y": 0}]},
        {"band": "groupFooter", "group": "CLIENTE", "height": 5, "elements": [
          {"kind": "field", "field": "CLIENTE", "x": 0, "y": 0},
          {"kind": "sum", "field": "VALOR", "format": "#,##0.00", "x": 10, "y": 0}]},
        {"band": "summary", "height": 5,
         "elements": [{"kind": "sum", "field": "VALOR", "format": "#,##0.00", "x": 10, "y": 0}]}]})"));
    // The name is given in lower case while the template says VENDAS: the lookup must ignore case.
    report.AddDataSet("vendas", vendas);
    const TRenderedReport& r = report.Render();
    // Fatal on purpose: the lines below index the pages, and must not run when there are fewer.
    ASSERT_EQ(r.PageCount(), 1);
    // A footer is printed once its group has ended, yet it shows that group's customer and not the
    // next one. The group sums start again at each break (10,50 + 20,00 = 30,50, then 1.234,50,
    // then 3,00), while the sum in the summary runs over all five rows: 1.268,00.
    EXPECT_THAT(Texts(r.Pages[0]), ElementsAre("Ana", "10,50", "20,00", "Ana", "30,50", "Bruno", "1.234,50", "Bruno",
                                               "1.234,50", "Carla", "1,00", "2,00", "Carla", "3,00", "1.268,00"));
    // Bands follow each other down the page.
    EXPECT_DOUBLE_EQ(r.Pages[0].Ops[1].Y, 5);
    // Three headers, five rows, three footers and the summary make twelve bands of 5 mm, so the
    // last one starts at 11 * 5 = 55.
    EXPECT_DOUBLE_EQ(r.Pages[0].Ops.back().Y, 55);
}

// "$" in a number mask is the workstation's currency symbol, for money, other numbers and sums alike; a quoted "$"
// stays a dollar sign.
TEST_F(Render, TheDollarOfANumberMaskIsTheBrazilianCurrencySymbol) {
    TDataSet precos;
    FillDataSet(precos, {{"PRECO", ftCurrency}, {"PESO", ftFloat}}, {{Currency(10), 2.5}, {Currency(-1234.5), 0.25}});
    TReport report;
    // The raw string needs its own delimiter: the masks ending in a parenthesis followed by a
    // quote would close a plain one too early.
    report.SetTemplate(Parse(R"x({"pipeline": "PRECOS", "page": {"margins": {"left": 0, "top": 0}}, "bands": [
        {"band": "detail", "height": 5, "elements": [
          {"kind": "field", "field": "PRECO", "format": "$#,0.00;-$#,0.00", "x": 0, "y": 0},
          {"kind": "field", "field": "PESO", "format": "$#,0.00;($#,0.00)", "x": 30, "y": 0},
          {"kind": "field", "field": "PESO", "format": "'$'0.00", "x": 60, "y": 0}]},
        {"band": "summary", "height": 5,
         "elements": [{"kind": "sum", "field": "PRECO", "format": "$#,0.00;($#,0.00)", "x": 0, "y": 0}]}]})x"));
    report.AddDataSet("precos", precos);
    const TRenderedReport& r = report.Render();
    ASSERT_EQ(r.PageCount(), 1);
    // The part of a mask after the semicolon formats negative values and supplies their sign. So
    // -1234.5 prints with the minus written in its mask, and the sum 10 - 1234.5 = -1224.5 prints
    // in the parentheses of the summary's mask.
    EXPECT_THAT(Texts(r.Pages[0]),
                ElementsAre("R$10,00", "R$2,50", "$2,50", "-R$1.234,50", "R$0,25", "$0,25", "(R$1.224,50)"));
}

TEST_F(Render, GroupHeadersStartNewPagesWhenAskedOrWhenTooLittleRemains) {
    TDataSet itens;
    FillDataSet(itens, {{"PEDIDO", ftString}, {"ITEM", ftString}}, {{"1", "a"}, {"1", "b"}, {"1", "c"}, {"2", "d"}});
    TReport report;
    // 100 mm of body a page: two 40 mm items fit, the third has less than its 30 mm left.
    report.SetTemplate(Parse(R"({"pipeline": "ITENS",
        "page": {"height": 120, "margins": {"left": 0, "top": 10, "bottom": 10}}, "bands": [
        {"band": "pageHeader", "height": 5, "elements": [{"kind": "text", "text": "Topo", "x": 0, "y": 0},
          {"kind": "system", "value": "page", "text": "Página: ", "format": "###00000", "x": 50, "y": 0}]},
        {"band": "groupHeader", "group": "PEDIDO", "newPage": true, "height": 0},
        {"band": "groupHeader", "group": "ITEM", "keepSpace": 30, "height": 5,
         "elements": [{"kind": "field", "field": "ITEM", "x": 0, "y": 0}]},
        {"band": "detail", "height": 35}]})"));
    report.AddDataSet("itens", itens);
    const TRenderedReport& r = report.Render();
    // Page 1 holds the 5 mm page header and two items of 5 + 35 mm, 85 in all. The 15 mm left
    // would take the header of item c but not its row; keepSpace moves both to page 2. Order 2
    // then starts page 3 because of newPage, although page 2 still has 55 mm free.
    ASSERT_EQ(r.PageCount(), 3);
    EXPECT_THAT(Texts(r.Pages[0]), ElementsAre("Topo", "Página: 00001", "a", "b"));
    EXPECT_THAT(Texts(r.Pages[1]), ElementsAre("Topo", "Página: 00002", "c"));
    // The first group of a page does not ask for another one.
    EXPECT_THAT(Texts(r.Pages[2]), ElementsAre("Topo", "Página: 00003", "d"));
    // Writing the template out and parsing it again must keep both settings. Bands[0] is the page
    // header, so the two group headers are at 1 and 2.
    const TReportTemplate back = Parse(ReportTemplateText(report.Template()));
    EXPECT_TRUE(back.Bands[1].NewPage);
    EXPECT_DOUBLE_EQ(back.Bands[2].KeepSpace, 30);
    // Only the refusal is checked here: newPage on a detail band is an error, not a key that is
    // quietly ignored.
    EXPECT_THROW(Parse(R"({"bands": [{"band": "detail", "newPage": true}]})"), EReportError);
}

TEST_F(Render, ColumnHeadingsFollowTheTitleAndHeadTheBodyOfEveryLaterPage) {
    TDataSet itens;
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 7; ++i)
        rows.push_back({std::to_string(i)});
    FillDataSet(itens, {{"ITEM", ftString}}, rows);
    TReport report;
    // 60 mm of body a page; the summary does not fit the third page and goes alone to a fourth.
    report.SetTemplate(Parse(R"({"pipeline": "ITENS",
        "page": {"height": 80, "margins": {"left": 0, "top": 10, "bottom": 10}}, "bands": [
        {"band": "pageHeader", "height": 5, "elements": [{"kind": "text", "text": "Topo", "x": 0, "y": 0}]},
        {"band": "title", "height": 20, "elements": [{"kind": "text", "text": "Título", "x": 0, "y": 0}]},
        {"band": "columnHeader", "height": 5, "elements": [{"kind": "text", "text": "Colunas", "x": 0, "y": 2}]},
        {"band": "detail", "height": 15, "elements": [{"kind": "field", "field": "ITEM", "x": 0, "y": 0}]},
        {"band": "summary", "height": 30, "elements": [{"kind": "text", "text": "Fim", "x": 0, "y": 0}]}]})"));
    report.AddDataSet("itens", itens);
    const TRenderedReport& r = report.Render();
    // Page 1 is filled exactly: 5 + 20 + 5 + 2 * 15 = 60 mm. Page 2 takes three rows, 5 + 5 + 45 =
    // 55. Page 3 has used 40 after two rows, and the 30 mm summary does not fit the 20 left. The
    // last page has no rows, and so no column headings.
    ASSERT_EQ(r.PageCount(), 4);
    EXPECT_THAT(Texts(r.Pages[0]), ElementsAre("Topo", "Título", "Colunas", "1", "2"));
    EXPECT_THAT(Texts(r.Pages[1]), ElementsAre("Topo", "Colunas", "3", "4", "5"));
    EXPECT_THAT(Texts(r.Pages[2]), ElementsAre("Topo", "Colunas", "6", "7"));
    EXPECT_THAT(Texts(r.Pages[3]), ElementsAre("Topo", "Fim"));
    // below the page header, and the rows below the headings
    EXPECT_DOUBLE_EQ(r.Pages[1].Ops[1].Y, 17);
    // Positions count from the top of the paper: 10 of margin, 5 of page header and 5 of headings
    // put the first row of page 2 at 20. On page 1 the 20 mm title comes in between, hence 40. The
    // 17 above includes the heading's own offset of 2 inside its band.
    EXPECT_DOUBLE_EQ(r.Pages[1].Ops[2].Y, 20);
    EXPECT_DOUBLE_EQ(r.Pages[0].Ops[3].Y, 40);

    EXPECT_EQ(Parse(ReportTemplateText(report.Template())).Bands[2].Kind, TBandKind::ColumnHeader);
    // Column headings belong to the main report; inside a subreport the band is refused.
    EXPECT_THROW(Parse(R"({"bands": [{"band": "detail", "elements": [{"kind": "subreport", "pipeline": "X",
        "bands": [{"band": "columnHeader"}]}]}]})"),
                 EReportError);
}

TEST_F(Render, AGroupKeptTogetherStartsANewPageWhenItDoesNotFit) {
    TDataSet linhas;
    std::vector<std::vector<Variant>> rows;
    // The rows are named after their group, A1 to A4, B1 to B6 and C1, so the expected pages show
    // at once where a group was split.
    for (const auto& [doc, n] : {std::pair<const char*, int>{"A", 4}, {"B", 6}, {"C", 1}})
        for (int i = 1; i <= n; ++i)
            rows.push_back({std::string(doc), std::string(doc) + std::to_string(i)});
    FillDataSet(linhas, {{"DOC", ftString}, {"ITEM", ftString}}, rows);
    // 100 mm of body a page; a group is its 10 mm header and 10 mm a row
    const std::string modelo = R"({"pipeline": "LINHAS",
        "page": {"height": 120, "margins": {"left": 0, "top": 10, "bottom": 10}}, "bands": [
        {"band": "groupHeader", "group": "DOC", "keepTogether": %s, "height": 10,
         "elements": [{"kind": "field", "field": "DOC", "x": 0, "y": 0}]},
        {"band": "detail", "height": 10, "elements": [{"kind": "field", "field": "ITEM", "x": 0, "y": 0}]}]})";
    // Junto is the JSON value put in place of the %s, and Paginas the texts expected on each page.
    const struct {
        const char* Junto;
        std::vector<std::vector<std::string>> Paginas;
    } casos[] = {
        // B (70 mm) does not fit the 50 mm left after A; C fits after B
        {"true", {{"A", "A1", "A2", "A3", "A4"}, {"B", "B1", "B2", "B3", "B4", "B5", "B6", "C", "C1"}}},
        {"false", {{"A", "A1", "A2", "A3", "A4", "B", "B1", "B2", "B3", "B4"}, {"B5", "B6", "C", "C1"}}},
    };
    // Both cases render the same dataset, so a render has to start from the first row by itself,
    // wherever the previous one left the cursor.
    for (const auto& c : casos) {
        TReport report;
        std::string texto = modelo;
        texto.replace(texto.find("%s"), 2, c.Junto);
        report.SetTemplate(Parse(texto));
        report.AddDataSet("linhas", linhas);
        const TRenderedReport& r = report.Render();
        ASSERT_EQ(r.PageCount(), static_cast<int>(c.Paginas.size())) << c.Junto;
        for (size_t p = 0; p < c.Paginas.size(); ++p)
            EXPECT_EQ(Texts(r.Pages[p]), c.Paginas[p]) << c.Junto << " page " << p + 1;
        if (std::string(c.Junto) == "true") {
            EXPECT_TRUE(Parse(ReportTemplateText(report.Template())).Bands[0].KeepTogether);
        }
    }
    EXPECT_THROW(Parse(R"({"bands": [{"band": "detail", "keepTogether": true}]})"), EReportError);
}

TEST_F(Render, DrillDownsExpandAndCollapseTheSubReports) {
    TDataSet dav, itens;
    FillDataSet(dav, {{"NUMPED", ftInteger}}, {{1}, {2}, {3}, {4}});
    std::vector<std::vector<Variant>> rows;
    for (int n = 1; n <= 4; ++n)
        for (int i = 1; i <= 5; ++i)
            rows.push_back({n, i});
    // The subreport prints only the items whose NUMPED equals that of the current master row, so
    // this one must not show up under any of the four.
    rows.push_back({9, 1}); // linked to no DAV
    FillDataSet(itens, {{"NUMPED", ftInteger}, {"NUMITE", ftInteger}}, rows);
    TReport report;
    // Ten bands of 10 mm fill a page.
    report.SetTemplate(Parse(R"({"pipeline": "DAV", "page": {"width": 100, "height": 100,
        "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0}}, "bands": [
        {"band": "detail", "height": 10, "elements": [
          {"kind": "field", "field": "NUMPED", "x": 0, "y": 0},
          {"kind": "subreport", "pipeline": "ITENS", "masterFields": "NUMPED", "detailFields": "NUMPED",
           "drillDown": true, "expanded": false, "bands": [
             {"band": "detail", "height": 10, "elements": [{"kind": "field", "field": "NUMITE", "x": 10, "y": 0}]}]}
        ]}]})"));
    report.AddDataSet("DAV", dav);
    report.AddDataSet("ITENS", itens);
    EXPECT_TRUE(report.HasDrillDowns());
    // No Render call is needed: the page count is up to date after the template is set and after
    // each expand or collapse. Collapsed, only the four master bands are printed.
    EXPECT_EQ(report.PageCount(), 1); // 4 DAVs
    report.ExpandDrillDowns();
    EXPECT_EQ(report.PageCount(), 3); // 4 DAVs and 20 items: 24 bands
    // The ten bands of page 1 are master 1 with its five items, then master 2 with its first
    // three; the other two items of master 2 go to the next page.
    EXPECT_THAT(Texts(report.Pages().Pages[0]), ElementsAre("1", "1", "2", "3", "4", "5", "2", "1", "2", "3"));
    report.CollapseDrillDowns();
    EXPECT_EQ(report.PageCount(), 1);
}

TEST_F(Render, AMemoStretchesItsBandAndContinuesOnTheNextPage) {
    // Numbered words make a lost, repeated or swapped word visible in the comparison below.
    std::string words;
    for (int i = 1; i <= 120; ++i)
        words += "palavra" + std::to_string(i) + " ";
    TDataSet obs;
    FillDataSet(obs, {{"CODIGO", ftInteger}, {"OBS", ftString}}, {{1, "curta"}, {2, words}, {3, "fim"}});
    TReport report;
    report.SetTemplate(Parse(R"({"pipeline": "OBS", "page": {"width": 100, "height": 100,
        "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0}}, "bands": [
        {"band": "pageHeader", "height": 10, "elements": [{"kind": "system", "value": "page", "x": 0, "y": 0}]},
        {"band": "detail", "height": 8, "elements": [
          {"kind": "field", "field": "CODIGO", "x": 0, "y": 0},
          {"kind": "memo", "field": "OBS", "x": 20, "y": 0, "width": 60, "height": 5}]}]})"));
    report.AddDataSet("OBS", obs);
    const TRenderedReport& r = report.Render();
    ASSERT_GE(r.PageCount(), 2);
    // Every word is printed once, in order, across the pages, and each line stays inside the body.
    std::string printed;
    for (const TRenderedPage& page : r.Pages)
        for (const TDrawOp& op : page.Ops) {
            // With no left margin, the memo's lines are the texts at X 20; the codes and page
            // numbers are at 0. Leaving out the two short memos keeps only the long one. The wrap
            // drops the space at the end of a line, so one is put back to match the source text.
            if (op.X == 20 && op.Text != "curta" && op.Text != "fim")
                printed += op.Text + " ";
            // The small allowance is for rounding in the summed line heights.
            EXPECT_LE(op.Y + op.Height, 100 + 1e-6);
        }
    EXPECT_EQ(printed, words);
    EXPECT_EQ(Texts(r.Pages[1]).front(), "2"); // the page header of page 2
    EXPECT_EQ(Texts(r.Pages.back()).back(), "fim");

    // A band that fits a page but not what is left of it moves whole to the next page.
    TDataSet shortObs;
    FillDataSet(shortObs, {{"CODIGO", ftInteger}, {"OBS", ftString}},
                {{1, "x"},
                 {2, "x"},
                 {3, "x"},
                 {4, "x"},
                 {5, "x"},
                 {6, "x"},
                 {7, "x"},
                 {8, "x"},
                 {9, "x"},
                 {10, words.substr(0, 300)}});
    // Adding a dataset under a name already in use replaces the former one for the next render.
    report.AddDataSet("OBS", shortObs);
    const TRenderedReport& moved = report.Render();
    // The page header and nine rows of 8 mm take 10 + 72 = 82, leaving 18 mm. The last memo needs
    // more than that but less than a whole page, so its band is not split: the code 10 comes right
    // after the page number on page 2.
    ASSERT_EQ(moved.PageCount(), 2);
    EXPECT_THAT(Texts(moved.Pages[1])[1], "10");
}

TEST_F(Render, PageNumbersCountAndMissingDataAreNamed) {
    TDataSet rows;
    std::vector<std::vector<Variant>> values;
    for (int i = 0; i < 25; ++i)
        values.push_back({i});
    FillDataSet(rows, {{"N", ftInteger}}, values);
    TReport report;
    report.SetTemplate(Parse(R"({"pipeline": "ROWS", "page": {"width": 100, "height": 100,
        "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0}}, "bands": [
        {"band": "detail", "height": 10, "elements": [{"kind": "field", "field": "N", "x": 0, "y": 0}]},
        {"band": "pageFooter", "height": 10, "elements": [
          {"kind": "system", "value": "page", "text": "Página ", "x": 0, "y": 0},
          {"kind": "system", "value": "pageCount", "text": "de ", "x": 30, "y": 0}]}]})"));
    report.AddDataSet("ROWS", rows);
    const TRenderedReport& r = report.Render();
    ASSERT_EQ(r.PageCount(), 3); // nine rows a page
    // The total can only be known when the last page is laid out, yet page 2 must already show it.
    // The footer takes 10 of the 100 mm, so 25 rows make pages of 9, 9 and 7.
    EXPECT_THAT(Texts(r.Pages[1]).back(), "de 3");
    // Indexes 0 to 8 are the nine rows, so the footer's texts are at 9 and 10.
    EXPECT_THAT(Texts(r.Pages[1])[9], "Página 2");
    // The footer band sits at the bottom of the page: 100 - 10 = 90.
    EXPECT_DOUBLE_EQ(r.Pages[1].Ops.back().Y, 90);

    TReport noData;
    noData.SetTemplate(Parse(R"({"pipeline": "FALTA", "bands": []})"));
    // The try block is there to look at the message, which has to name the pipeline that was not
    // added. FAIL leaves the test at once, while ADD_FAILURE, used further down, lets it go on.
    try {
        noData.Render();
        FAIL() << "rendered without its pipeline";
    } catch (const EReportError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("FALTA"));
    }
    TReport badField;
    badField.SetTemplate(Parse(R"({"pipeline": "ROWS", "bands": [{"band": "detail", "height": 5,
        "elements": [{"kind": "field", "field": "NADA"}]}]})"));
    badField.AddDataSet("ROWS", rows);
    // The pipeline exists but has no column NADA; that is an error too, not an empty text.
    EXPECT_THROW(badField.Render(), EReportError);
}

TEST_F(Render, FortyColumnTextTemplatePrintsWindows1252Text) {
    TDataSet dav, itens;
    FillDataSet(dav, {{"NUMERO", ftInteger}, {"EMISSAO", ftDate}, {"OBS", ftString}},
                {{123, EncodeDate(2026, 3, 9),
                  "Entregar após as 14h na portaria; conferir a nota com o cliente antes de descarregar."}});
    // The second description has 44 characters, more than a forty-column line can hold, and the
    // accented letters exercise the conversion of the text.
    FillDataSet(itens, {{"DESCRICAO", ftString}, {"VALOR", ftCurrency}},
                {{"Café Pilão 500g", Currency(18.9)},
                 {"Açúcar cristal União 5kg embalagem econômica", Currency(24.5)},
                 {"Fogão 4 bocas", Currency(1234.5)}});
    TReport report;
    report.LoadFromFile(ReportData("Cupom.r40"));
    report.AddDataSet("DAV", dav);
    report.AddDataSet("ITENS", itens);
    TTempDirectory dir("txt");
    report.DeviceType = "ReportTextFile";
    report.TextFileName = dir.Path() + "/cupom.txt";
    report.ShowPrintDialog = false;
    ASSERT_TRUE(report.Print());
    // A comparison of bytes: the encoding, spacing and line ends of the expected file all count,
    // so an editor that converts any of them breaks the test.
    EXPECT_EQ(ReadFile(report.TextFileName), ReadFile(ReportData("Cupom.txt")));

    // Sent as text to a queue; a queue that does not exist is an error that names it.
    report.DeviceType = "Printer";
    report.PrinterName = "FILA_INEXISTENTE";
    try {
        report.Print();
        ADD_FAILURE() << "printed to a queue that does not exist";
    } catch (const EReportError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("FILA_INEXISTENTE"));
    }
}

// A graphic receipt on the text device: rows 4 mm apart keep their own lines, a text that would start inside the
// one before it moves past it, nothing is cut, and the memo wraps at the grid's columns.
TEST_F(Render, GraphicTemplateOnTheTextDeviceFollowsTheCharacterGrid) {
    TDataSet dav;
    FillDataSet(dav, {{"TIPO", ftString}, {"NOME", ftString}, {"OBS", ftString}},
                {{"ORCAMENTO", "Ana Maria de Souza", "Entregar depois das 14h na portaria do predio"}});
    TReport report;
    // TIPO is placed at 53.4 mm, column 21, inside a first text that is 30 characters long, so it
    // moves to column 30. NOME starts inside "Nome:" and is wider than its 10 mm; it moves past
    // the label after one space and is printed whole despite its right alignment.
    report.SetTemplate(Parse(R"({"pipeline": "DAV", "page": {"width": 88.9, "height": 0,
        "margins": {"left": 6.35, "top": 6.35, "right": 6.35, "bottom": 6.35}}, "bands": [
        {"band": "detail", "height": 20, "elements": [
          {"kind": "text", "x": 0, "y": 0, "text": "DOCUMENTO AUXILIAR DE VENDA - "},
          {"kind": "field", "field": "TIPO", "x": 53.4, "y": 0},
          {"kind": "text", "x": 0, "y": 4.2, "text": "Nome:"},
          {"kind": "field", "field": "NOME", "x": 5.1, "y": 4.0, "width": 10, "align": "right"},
          {"kind": "text", "x": 30.5, "y": 8.2, "text": "X", "align": "center", "width": 7.62},
          {"kind": "memo", "field": "OBS", "x": 0, "y": 12.2, "width": 50.8}]}]})",
                             "Recibo.rtm"));
    report.AddDataSet("DAV", dav);
    TTempDirectory dir("txt");
    report.DeviceType = "ReportTextFile";
    report.TextFileName = dir.Path() + "/recibo.txt";
    report.ShowPrintDialog = false;
    ASSERT_TRUE(report.Print());
    // The two empty lines are the top margin and the three leading spaces the left one. X is
    // centred in three columns from column 12, so it lands on 13, or 16 with the margin. The
    // memo's 50.8 mm are 20 columns, too few for "Entregar depois das 14h". Nothing is added after
    // the last line, as the page has no fixed height.
    EXPECT_EQ(ReadFile(report.TextFileName), "\r\n\r\n"
                                             "   DOCUMENTO AUXILIAR DE VENDA - ORCAMENTO\r\n"
                                             "   Nome: Ana Maria de Souza\r\n"
                                             "                X\r\n"
                                             "   Entregar depois das\r\n"
                                             "   14h na portaria do\r\n"
                                             "   predio\r\n");

    const TReportTemplate grade = TextGridTemplate(report.Template());
    EXPECT_TRUE(grade.IsText);
    // 88.9 mm in 35 columns is 2.54 mm a column; the left margin of 6.35 mm is then 2.5 columns
    // and rounds up to 3.
    EXPECT_EQ(grade.Columns, 35);
    EXPECT_EQ(grade.PageHeight, 0);
    EXPECT_EQ(grade.MarginLeft, 3);
    EXPECT_EQ(grade.MarginTop, 2);
    ASSERT_EQ(grade.Bands.size(), 1u);
    EXPECT_EQ(grade.Bands[0].Height, 5);
    std::vector<double> linhas;
    for (const TReportElement& e : grade.Bands[0].Elements)
        linhas.push_back(e.Y);
    EXPECT_THAT(linhas, ElementsAre(0, 0, 1, 1, 2, 3));
}

TEST_F(Render, PicturesComeFromFilesBesideTheTemplateAndFromFields) {
    TTempDirectory dir("pic");
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(dir.Path() + "/logo.png")));
    QImage blue(20, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    TDataSet fotos;
    // The size is passed because PNG data contains zero bytes, at which a plain C string would
    // end.
    FillDataSet(fotos, {{"FOTO", ftBlob}}, {{std::string(png.constData(), png.size())}});
    const std::string file = dir.Path() + "/Logo.rtm";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadFromFile reads it.
    std::ofstream(file) << R"({"pipeline": "FOTOS", "page": {"width": 50, "height": 50,
        "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0}}, "bands": [
        {"band": "detail", "height": 50, "elements": [
          {"kind": "picture", "file": "logo.png", "x": 10, "y": 10, "width": 20, "height": 10},
          {"kind": "picture", "field": "FOTO", "x": 10, "y": 30, "width": 20, "height": 10}]}]})";
    TReport report;
    report.LoadFromFile(file);
    report.AddDataSet("FOTOS", fotos);
    report.DeviceType = "GraphicFile";
    report.TextFileName = dir.Path() + "/IMGxxxxx.png";
    report.GraphicResolution = 254; // 10 pixels a millimetre
    ASSERT_TRUE(report.Print());
    const QImage page(QString::fromStdString(dir.Path() + "/IMG00001.png"));
    ASSERT_EQ(page.size(), QSize(500, 500));
    // At 10 pixels a millimetre, the red picture covers x 100 to 300 and y 100 to 200, and the
    // blue one starts at y 300. The first two points are their centres; the third is outside both
    // and must show the paper.
    EXPECT_EQ(page.pixelColor(200, 150), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(200, 350), QColor(Qt::blue));
    EXPECT_EQ(page.pixelColor(50, 50), QColor(Qt::white));

    // The template stays loaded, but the picture is looked for again at the next render, whose
    // error has to name the missing file.
    std::remove((dir.Path() + "/logo.png").c_str());
    try {
        report.Render();
        ADD_FAILURE() << "rendered without its picture";
    } catch (const EReportError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("logo.png"));
    }
}

TEST_F(Render, DevicesThatAreNotBuiltAreRefused) {
    TReport report;
    report.SetTemplate(Parse(R"({"bands": []})"));
    // A file name is set so that the refusals in the loop can only be about the device.
    report.TextFileName = "/tmp/x";
    for (const char* device : {"LotusFile", "QuattroFile", "ArchiveFile", "Fax"}) {
        report.DeviceType = device;
        EXPECT_FALSE(TReport::DeviceAvailable(device));
        try {
            report.Print();
            ADD_FAILURE() << device;
        } catch (const EReportError& e) {
            EXPECT_THAT(e.Message(), HasSubstr(device));
        }
    }
    // The reverse case: a device that exists, but no file name to write to.
    report.DeviceType = "PDFFile";
    report.TextFileName.clear();
    EXPECT_THROW(report.Print(), EReportError);
}

} // namespace

namespace {

// A chart element paints its pipeline's rows as a picture; the same element read back is unchanged, a key it does
// not know is refused, and a series over a column the pipeline lacks names the template's file.
TEST_F(Render, AChartElementPaintsItsPipelineAsAPicture) {
    TDataSet grafico;
    FillDataSet(grafico, {{"TITULO", ftString}, {"VLRVEN", ftFloat}, {"VLRCOM", ftFloat}},
                {{"JAN/2026", 10.0, 4.0}, {"FEV/2026", 3.0, 7.0}});
    const std::string modelo = R"({"page": {"margins": {"left": 0, "top": 0}}, "bands": [
        {"band": "title", "height": 80, "elements": [
          {"kind": "text", "text": "Valores:", "x": 0, "y": 0, "width": 30, "height": 5},
          {"kind": "chart", "pipeline": "GRAFICO", "labelField": "TITULO", "title": "Valores", "axisStep": 5,
           "series": [{"title": "Vendas", "field": "VLRVEN", "kind": "bar", "color": "blue"},
                      {"title": "Compras", "field": "COLUNA", "kind": "line", "color": "#ff0000"}],
           "x": 0, "y": 6, "width": 100, "height": 60}]}]})";
    TReportTemplate t = Parse(modelo, "Grafico.rtm");
    // Compares the text of the template with the text of its own reading, which covers the series
    // and their colours without listing each property.
    EXPECT_EQ(ReportTemplateText(Parse(ReportTemplateText(t), "Grafico.rtm")), ReportTemplateText(t));
    TReport report;
    report.SetTemplate(t);
    report.AddDataSet("GRAFICO", grafico);
    try {
        report.Render();
        FAIL() << "the missing column is refused";
    } catch (const EReportError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Grafico.rtm"));
        EXPECT_THAT(e.what(), HasSubstr("COLUNA"));
    }
    // Elements[1] is the chart, after the "Valores:" text, and Series[1] is the one over the
    // missing column. Pointing it at an existing column is all it takes for the render to work.
    t.Bands[0].Elements[1].Series[1].Field = "VLRCOM";
    report.SetTemplate(t);
    const TRenderedReport& r = report.Render();
    ASSERT_EQ(r.PageCount(), 1);
    ASSERT_EQ(r.Pages[0].Ops.size(), 2u);
    const TDrawOp& op = r.Pages[0].Ops[1];
    ASSERT_EQ(op.Kind, TDrawKind::Picture);
    EXPECT_DOUBLE_EQ(op.Width, 100);
    QImage img;
    ASSERT_TRUE(
        img.loadFromData(reinterpret_cast<const uchar*>(op.Picture->data()), static_cast<int>(op.Picture->size())));
    // The picture is made at 8 pixels a millimetre: 100 x 60 mm gives 800 x 480.
    EXPECT_EQ(img.width(), 800);
    EXPECT_EQ(img.height(), 480);

    for (const char* errado : {R"("legenda": true)", R"("labelAngle": 45)"}) {
        std::string texto = modelo;
        // 13 is the length of the replaced text, so the JSON stays well formed and the error comes
        // from the key or its value. An unknown key is refused, and so is a label angle of 45,
        // while the next test uses 0.
        texto.replace(texto.find(R"("axisStep": 5)"), 13, errado);
        EXPECT_THROW(Parse(texto, "Grafico.rtm"), EReportError) << errado;
    }
}

} // namespace

namespace {

// The painter devices draw a chart as lines and text: its labels and value marks are text of the PDF; the other
// devices keep its picture; the marks and their format are read back unchanged.
TEST_F(Render, AChartsLabelsAndValueMarksAreTextOfThePdf) {
    TDataSet grafico;
    // The first two labels differ only by the trailing dash, and the last value is zero, which
    // must still get its mark, 0,00.
    FillDataSet(grafico, {{"MESANO", ftString}, {"VALOR", ftFloat}},
                {{"03/2025 -", 1234.5}, {"03/2025", 80.0}, {"04/2025 -", 0.0}});
    TReportTemplate t = Parse(R"({"page": {"margins": {"left": 0, "top": 0}}, "bands": [
        {"band": "title", "height": 80, "elements": [
          {"kind": "chart", "pipeline": "GRAFICO", "labelField": "MESANO", "labelAngle": 0, "font": {"size": 8},
           "series": [{"title": "Movimentação Financeira", "field": "VALOR", "kind": "bar", "marks": true,
                       "format": "###,##0.00"}],
           "x": 0, "y": 0, "width": 150, "height": 70}]}]})",
                              "Marcas.rtm");
    ASSERT_TRUE(t.Bands[0].Elements[0].Series[0].Marks);
    EXPECT_EQ(t.Bands[0].Elements[0].Series[0].Format, "###,##0.00");
    EXPECT_EQ(ReportTemplateText(Parse(ReportTemplateText(t), "Marcas.rtm")), ReportTemplateText(t));
    TReport report;
    report.SetTemplate(t);
    report.AddDataSet("GRAFICO", grafico);
    const TRenderedReport& r = report.Render();
    ASSERT_EQ(r.Pages[0].Ops.size(), 1u);
    // One operation carries both forms, the encoded picture and the chart itself, so each device
    // can take the one it draws.
    EXPECT_TRUE(r.Pages[0].Ops[0].Picture);
    EXPECT_TRUE(r.Pages[0].Ops[0].Chart);
    TTempDirectory dir("grafico");
    report.DeviceType = "PDFFile";
    report.TextFileName = dir.Path() + "/grafico.pdf";
    report.ShowPrintDialog = false;
    report.Print();
    // pdftotext sees only real text, so finding the labels, marks and series title proves they
    // were not painted as pixels.
    const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", report.TextFileName, "-"}).Output;
    for (const char* esperado : {"03/2025 -", "04/2025 -", "1.234,50", "80,00", "0,00", "Movimentação Financeira"})
        EXPECT_THAT(texto, HasSubstr(esperado)) << texto;
    // The two similar labels must appear next to each other on one line, in either order and with
    // space between them: neither is dropped, wrapped or run into the other.
    EXPECT_THAT(texto, ::testing::ContainsRegex("03/2025 +03/2025 -|03/2025 - +03/2025"));
}

} // namespace
