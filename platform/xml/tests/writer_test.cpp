/*
 * Pins the exact text that TXMLWriter produces, from single cleaned values up to a whole nested
 * document. The first test covers text cleaning, the second the number and date formatters, and
 * the third makes its calls in output order and compares the complete result. That document is
 * also written to a temporary file and given to xmllint, so the expected text is checked for
 * well-formedness as well as equality.
 */
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/xml/TXMLWriter.h"
#include "platform/xml/XmlError.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <gtest/gtest.h>

// A line break inside the text becomes ";" while one at the end vanishes, and a value of blanks
// alone gives the same self-closed element as an empty one.
TEST(XmlWriter, TextValuesAreCleanedStepByStep) {
    struct Case {
        std::string Value;
        std::string Written;
    } cases[] = {
        {"A&B  d'Água", "<X>A&amp;B d&#39;Agua</X>"},
        {"  <a> \"b\"  ", "<X>&lt;a&gt; &quot;b&quot;</X>"},
        {"linha 1\r\nlinha 2\nfim\r", "<X>linha 1;linha 2;fim</X>"},
        {"Coração\tPão", "<X>Coracao Pao</X>"},
        {"", "<X/>"},
        {"   ", "<X/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        TXMLWriter w;
        w.Value("X", c.Value);
        EXPECT_EQ(w.Text(), c.Written);
    }
    TXMLWriter raw;
    raw.Options.StripAccents = false;
    raw.Options.ReduceSpaces = false;
    raw.Value("X", "Água  fria");
    EXPECT_EQ(raw.Text(), "<X>Água  fria</X>");
}

// Digits carry two implied decimals: 1234.5 becomes 123450, then is padded to 14 places. The width
// is a minimum, so 1234567.891 at width 4 keeps its nine digits, and a minus sign is not counted
// in it (-7 at width 3 is -007). Currency raw units are ten-thousandths: 123456 is 12.3456,
// written as 12.35.
TEST(XmlWriter, NumbersAndDates) {
    struct Case {
        std::string Written;
        std::string Expected;
    } cases[] = {
        {TXMLWriter::DigitsText(1234.5, 14), "00000000123450"},
        {TXMLWriter::DigitsText(0, 18), "000000000000000000"},
        {TXMLWriter::DigitsText(1234567.891, 4), "123456789"},
        {TXMLWriter::AmountText(-2.5, "0.000"), "-2.500"},
        {TXMLWriter::AmountText(1234567.5, "0.00"), "1234567.50"},
        {TXMLWriter::AmountText(Currency::FromRaw(123456), "0.00"), "12.35"},
        {TXMLWriter::IntegerText(7, 4), "0007"},
        {TXMLWriter::IntegerText(123456, 4), "123456"},
        {TXMLWriter::IntegerText(-7, 3), "-007"},
        {TXMLWriter::DateText(EncodeDate(2024, 2, 9)), "2024-02-09"},
        {TXMLWriter::DateTimeText(EncodeDateTime(2024, 12, 31, 23, 5, 9, 0)), "2024-12-31T23:05:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Written, c.Expected);

    TXMLWriter w;
    w.Decimal("A", Currency::FromRaw(12500));
    // The binary sum is slightly above 0.3; rounding to four places and dropping trailing zeros
    // hides that.
    w.Decimal("B", 0.1 + 0.2, 4);
    w.Decimal("C", Currency(3));
    w.Boolean("D", false);
    EXPECT_EQ(w.Text(), "<A>1.25</A><B>0.3</B><C>3</C><D>false</D>");
}

TEST(XmlWriter, DocumentInCallOrderPassesXmllint) {
    TXMLWriter w;
    w.Declaration();
    w.OpenGroup("ReducaoZ");
    w.Attribute("Versao", "1.0");
    w.OpenGroup("Mensagem");
    w.Value("Descricao", "Pão & Cia  \"Ltda\"");
    w.Value("CodigoGTIN", "");
    w.Integer("CRZ", 7, 4);
    w.Digits("VendaBrutaDiaria", 1234.5, 14);
    w.Amount("Quantidade", -2.5, "0.000");
    w.Date("DataReferencia", EncodeDate(2024, 5, 31));
    w.DateTime("DataHoraEmissao", EncodeDateTime(2024, 5, 31, 23, 59, 1, 0));
    // A group without children keeps separate start and end tags, unlike the empty CodigoGTIN
    // value above.
    w.OpenGroup("ProdutosServicos");
    w.CloseGroup();
    // The terminator inside the text would end the section early, so it is split over two CDATA
    // sections.
    w.CData("Obs", "a]]>b");
    w.CloseAll();
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ReducaoZ Versao=\"1.0\"><Mensagem>"
        "<Descricao>Pao &amp; Cia &quot;Ltda&quot;</Descricao><CodigoGTIN/><CRZ>0007</CRZ>"
        "<VendaBrutaDiaria>00000000123450</VendaBrutaDiaria><Quantidade>-2.500</Quantidade>"
        "<DataReferencia>2024-05-31</DataReferencia><DataHoraEmissao>2024-05-31T23:59:01</DataHoraEmissao>"
        "<ProdutosServicos></ProdutosServicos><Obs><![CDATA[a]]]]><![CDATA[>b]]></Obs></Mensagem></ReducaoZ>";
    EXPECT_EQ(w.Text(), expected);
    EXPECT_EQ(w.Depth(), 0);
    // With every group closed there is no element left to close or to take an attribute.
    EXPECT_THROW(w.CloseGroup(), EXMLError);
    EXPECT_THROW(w.Attribute("a", "b"), EXMLError);

    TTempFile file("kvxml", ".xml");
    xmltest::WriteFile(file.Path(), w.Text());
    auto lint = korvel::test::RunProgram({"xmllint", "--noout", file.Path()});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Output;
    EXPECT_EQ(lint.Output, "");
}
