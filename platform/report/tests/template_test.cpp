/*
 * Exercises the report template format from both ends: JSON text is parsed into a template, its
 * values are checked, and the template is written out and parsed again to prove that nothing
 * changes. Input that is not a valid template has to raise EReportError with a message that names
 * the file and the cause. The last tests carry the result further, into a rendered page and into a
 * TReport that survives a failed load.
 */
#include "platform/report/ReportError.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/TReport.h"
#include "platform/report/tests/ReportTestData.h"
#include "platform/rtl/TempFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using ::testing::AllOf;
using ::testing::HasSubstr;

namespace {

// The stream is a temporary, so it is flushed and closed at the end of its statement and the file
// is complete before its path is returned. Binary mode keeps every byte as given.
std::string Write(const TTempDirectory& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Turns a refusal into text that matchers can search. A parse that succeeds gives "accepted",
// which matches none of the expected messages, and an exception of another type passes through and
// fails the test.
std::string RefusalOf(const std::string& text, const std::string& name) {
    try {
        ParseReportTemplate(text, name);
    } catch (const EReportError& e) {
        return e.Message();
    }
    return "accepted";
}

TEST(ReportTemplate, ReadsTheSampleAndWritesItBackUnchanged) {
    const TReportTemplate t = LoadReportTemplate(korvel::test::ReportData("Vendas.rtm"));
    EXPECT_EQ(t.Name, "Vendas por cliente");
    EXPECT_FALSE(t.IsText);
    EXPECT_EQ(t.Pipeline, "VENDAS");
    // A fatal check, because the lines below index bands 2 and 3 and would read past the end of a
    // shorter list.
    ASSERT_EQ(t.Bands.size(), 7u);
    EXPECT_EQ(t.Bands[2].Kind, TBandKind::GroupHeader);
    EXPECT_EQ(t.Bands[2].GroupField, "CLIENTE");
    const TReportElement& valor = t.Bands[3].Elements[3];
    EXPECT_EQ(valor.Kind, TElementKind::Field);
    EXPECT_EQ(valor.Format, "#,##0.00");
    EXPECT_EQ(valor.Align, TTextAlign::Right);
    EXPECT_EQ(t.MarginLeft, 15);

    const std::string text = ReportTemplateText(t);
    // The comparison is between two written texts and not with the file, so the spacing of the
    // sample does not matter: writing, parsing and writing again must give the same text.
    EXPECT_EQ(ReportTemplateText(ParseReportTemplate(text, "Vendas.rtm")), text);
    // Keys keep the order they are written in.
    EXPECT_LT(text.find("\"report\""), text.find("\"kind\""));
    EXPECT_LT(text.find("\"page\""), text.find("\"bands\""));
}

TEST(ReportTemplate, TextTemplatesTakeTheirColumnsFromTheExtension) {
    const std::string body = R"({"bands": []})";
    // The number after the R gives the columns, in either letter case: ".R40" gives 40 and ".r80"
    // gives 80. The same body under ".rtm" is no text template.
    EXPECT_EQ(ParseReportTemplate(body, "DAVTEXTO.R40").Columns, 40);
    EXPECT_EQ(ParseReportTemplate(body, "A.r80").Columns, 80);
    EXPECT_TRUE(ParseReportTemplate(body, "A.r80").IsText);
    EXPECT_FALSE(ParseReportTemplate(body, "Orcamento.rtm").IsText);
}

TEST(ReportTemplate, RefusesWhatIsNotATemplateNamingFileAndLine) {
    // The length is passed because the bytes contain a NUL, where a plain C string would end.
    const std::string binary("TPF0\x0bTppReport\x00\x01\x02rpGraficoDAV", 26);
    EXPECT_THAT(RefusalOf(binary, "Orcamento.rtm"), AllOf(HasSubstr("Orcamento.rtm"), HasSubstr("binários")));
    // A comma is missing between "text" and "x" on the seventh line, counting from the opening
    // brace, so the message has to say "linha 7".
    const std::string line7 = "{\n  \"report\": \"X\",\n  \"bands\": [\n    {\"band\": \"detail\",\n"
                              "     \"height\": 5,\n     \"elements\": [\n       {\"kind\": \"text\" \"x\": 1}\n"
                              "     ]}\n  ]\n}\n";
    EXPECT_THAT(RefusalOf(line7, "Erro.rtm"), AllOf(HasSubstr("Erro.rtm"), HasSubstr("linha 7")));
    // Each text is well-formed JSON, so the refusal comes from its content: an unknown value or
    // key, a missing key, a wrong type, or lists of different length such as "A;B" against "A".
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"bands": [{"band": "detalhe"}]})", "valor inválido para 'band': 'detalhe'"},
        {R"({"bands": [{"band": "detail", "altura": 5}]})", "chave desconhecida 'altura'"},
        {R"({"bands": [{"band": "detail", "elements": [{"kind": "field"}]}]})", "falta 'field'"},
        {R"({"bands": [{"band": "groupHeader"}]})", "falta 'group'"},
        {R"({"bands": [{"band": "detail", "height": "5"}]})", "'height' deve ser um número"},
        {R"({"bands": [{"band": "detail", "elements": [{"kind": "subreport", "pipeline": "I",
             "masterFields": "A;B", "detailFields": "A"}]}]})",
         "mesmo número de campos"},
        {R"([1, 2])", "um objeto era esperado"},
        {R"({"bands": [{"band": "detail", "elements": [{"kind": "variable"}]}]})", "falta 'name'"},
        {R"({"bands": [{"band": "detail", "elements": [{"kind": "variable", "name": "V", "calc": "media",
             "field": "A"}]}]})",
         "somente uma variável tem 'calc'"},
        {R"({"bands": [{"band": "detail", "elements": [{"kind": "variable", "name": "V", "calc": "sum"}]}]})",
         "falta 'field'"},
    };
    // The failing text is added to the output, since all cases share one line of code.
    for (const Case& c : cases)
        EXPECT_THAT(RefusalOf(c.text, "Modelo.rtm"), AllOf(HasSubstr("Modelo.rtm"), HasSubstr(c.message))) << c.text;
}

TEST(ReportTemplate, VariablesKeepTheirCalculationAndVisibility) {
    // The first variable sets "visible" and "calc"; the second leaves both out, so it shows that
    // visibility defaults to true.
    const std::string body = R"({"bands": [{"band": "summary", "elements": [
        {"kind": "variable", "name": "ppVarServico", "visible": false, "calc": "sum", "field": "TOTAL"},
        {"kind": "variable", "name": "ppVarAprova", "text": "Aprovação"}]}]})";
    const TReportTemplate t = ParseReportTemplate(body, "Modelo.rtm");
    const TReportElement& soma = t.Bands[0].Elements[0];
    EXPECT_EQ(soma.Kind, TElementKind::Variable);
    EXPECT_FALSE(soma.Visible);
    EXPECT_EQ(soma.Calc, "sum");
    EXPECT_TRUE(t.Bands[0].Elements[1].Visible);
    const std::string text = ReportTemplateText(t);
    EXPECT_EQ(ReportTemplateText(ParseReportTemplate(text, "Modelo.rtm")), text);
    EXPECT_THAT(text, AllOf(HasSubstr("\"visible\": false"), HasSubstr("\"calc\": \"sum\"")));
}

TEST(ReportTemplate, RoundedRectanglesKeepTheirRadius) {
    const std::string body = R"({"bands": [{"band": "title", "height": 20, "elements": [
        {"kind": "rectangle", "x": 1, "y": 1, "width": 50, "height": 10, "radius": 2.5},
        {"kind": "rectangle", "x": 1, "y": 12, "width": 50, "height": 5}]}]})";
    const TReportTemplate t = ParseReportTemplate(body, "Cantos.rtm");
    EXPECT_DOUBLE_EQ(t.Bands[0].Elements[0].Radius, 2.5);
    EXPECT_DOUBLE_EQ(t.Bands[0].Elements[1].Radius, 0);
    const std::string text = ReportTemplateText(t);
    EXPECT_EQ(ReportTemplateText(ParseReportTemplate(text, "Cantos.rtm")), text);
    // Equal first and last positions mean that the key occurs only once: the rectangle with radius
    // 0 is written without it.
    EXPECT_EQ(text.find("\"radius\""), text.rfind("\"radius\""));
    EXPECT_THAT(text, HasSubstr("\"radius\": 2.5"));
    // The template has no pipeline or fields, so it renders without data sets. Its title band
    // gives one page with one drawing operation per rectangle, in element order, each carrying its
    // radius.
    const TRenderedReport r = RenderReport(t, {}, TDateTime());
    ASSERT_EQ(r.PageCount(), 1);
    ASSERT_EQ(r.Pages[0].Ops.size(), 2u);
    EXPECT_DOUBLE_EQ(r.Pages[0].Ops[0].Radius, 2.5);
    EXPECT_DOUBLE_EQ(r.Pages[0].Ops[1].Radius, 0);
}

TEST(ReportTemplate, AReportKeepsItsTemplateWhenAFileIsRefused) {
    TTempDirectory dir("rel");
    TReport report;
    report.LoadFromFile(korvel::test::ReportData("Vendas.rtm"));
    // The length is needed here too, because the first byte is NUL and the string would otherwise
    // be empty.
    const std::string binary = Write(dir, "Orcamento.rtm", std::string("\x00\x01\x02\x03", 4));
    EXPECT_THROW(report.LoadFromFile(binary), EReportError);
    // This file was never written, so a missing file must raise the same exception type as an
    // unreadable one.
    EXPECT_THROW(report.LoadFromFile(dir.Path() + "/Falta.rtm"), EReportError);
    // Both failed loads must leave the template and the file name of the first load in place, not
    // one without the other.
    EXPECT_EQ(report.Template().Name, "Vendas por cliente");
    EXPECT_EQ(report.TemplateFileName(), korvel::test::ReportData("Vendas.rtm"));
}

} // namespace
