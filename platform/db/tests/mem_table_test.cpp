/*
 * Checks the XML that TMemTable writes for its columns and rows, and the errors it raises for
 * unusable input. A shared builder supplies a table covering the field types; its XML is parsed
 * and queried by XPath for the schema and the row values, and a saved file is handed to xmllint.
 * Further tests compare the row section byte for byte and move special characters through a long
 * value. Columns have to be defined before the first record is appended, and every test follows
 * that order.
 */
#include "platform/db/DbError.h"
#include "platform/db/TMemTable.h"
#include "platform/db/tests/support/XmlLido.h"
#include "platform/db/tests/support/XmlLint.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using korvel::test::XmlLido;

// Builds one column per field type and two rows: the first filled with values that need escaping
// or a wide type, the second null except for QTD and ATIVO. Those two hold 0 and false, so a
// writer that confuses a zero value with null is caught.
TMemTable TabelaDeTipos() {
    TMemTable t;
    t.AddFieldDef("NOME", ftString, 12);
    t.AddFieldDef("OBS", ftMemo);
    t.AddFieldDef("QTD", ftInteger);
    t.AddFieldDef("GRANDE", ftLargeint);
    t.AddFieldDef("PRECO", ftBCD, 0, 15, 2);
    t.AddFieldDef("FATOR", ftFloat);
    t.AddFieldDef("ATIVO", ftBoolean);
    t.AddFieldDef("DATA", ftDateTime);
    t.AppendRecord({std::string("Café & <pão>"), std::string("linha \"1\""), 7, 9000000000LL, Currency::FromRaw(-12345),
                    2.5, true, EncodeDateTime(2024, 2, 29, 13, 4, 5, 0)});
    t.AppendRecord({Variant::Null(), Variant::Null(), 0, Variant::Null(), Variant::Null(), Variant::Null(), false,
                    Variant::Null()});
    return t;
}

TEST(MemTable, SchemaDeclaresEveryColumnInOrderWithItsType) {
    const XmlLido x(TabelaDeTipos().SaveToXMLString());
    ASSERT_TRUE(x.Ok());
    // XPath results are compared as text, so even counts are strings here.
    EXPECT_EQ(x.Texto("count(/xml/s:Schema[@id='RowsetSchema']/s:ElementType[@name='row']/s:AttributeType)"), "8");
    struct Caso {
        const char* Nome;
        const char* Numero;
        const char* Tipo;
        const char* MaxLength;
    };
    const Caso casos[] = {
        {"NOME", "1", "string", "12"},  {"OBS", "2", "string", "2147483647"}, {"QTD", "3", "int", "4"},
        {"GRANDE", "4", "i8", "8"},     {"PRECO", "5", "number", "19"},       {"FATOR", "6", "float", "8"},
        {"ATIVO", "7", "boolean", "2"}, {"DATA", "8", "dateTime", "16"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        // XPath positions start at 1, so Numero serves both to pick the column by its place in the
        // schema and as the expected rs:number.
        const std::string a = "//s:AttributeType[" + std::string(c.Numero) + "]";
        EXPECT_EQ(x.Texto("string(" + a + "/@name)"), c.Nome);
        EXPECT_EQ(x.Texto("string(" + a + "/@rs:number)"), c.Numero);
        EXPECT_EQ(x.Texto("string(" + a + "/s:datatype/@dt:type)"), c.Tipo);
        EXPECT_EQ(x.Texto("string(" + a + "/s:datatype/@dt:maxLength)"), c.MaxLength);
    }
    EXPECT_EQ(x.Texto("string(//s:AttributeType[@name='OBS']/s:datatype/@rs:long)"), "true");
    EXPECT_EQ(x.Texto("string(//s:AttributeType[@name='PRECO']/s:datatype/@rs:scale)"), "2");
    EXPECT_EQ(x.Texto("string(//s:AttributeType[@name='PRECO']/s:datatype/@rs:precision)"), "15");
    EXPECT_EQ(x.Texto("count(//s:ElementType/s:extends[@type='rs:rowbase'])"), "1");
}

TEST(MemTable, RowsHoldTheValuesInTheXmlTypesAndLeaveNullsOut) {
    const XmlLido x(TabelaDeTipos().SaveToXMLString());
    ASSERT_TRUE(x.Ok());
    EXPECT_EQ(x.Texto("count(/xml/rs:data/z:row)"), "2");
    const std::string r1 = "/xml/rs:data/z:row[1]";
    EXPECT_EQ(x.Texto("string(" + r1 + "/@NOME)"), "Café & <pão>");
    EXPECT_EQ(x.Texto("string(" + r1 + "/@OBS)"), "linha \"1\"");
    EXPECT_EQ(x.Texto("string(" + r1 + "/@QTD)"), "7");
    EXPECT_EQ(x.Texto("string(" + r1 + "/@GRANDE)"), "9000000000");
    // The raw value -12345 counts ten-thousandths, hence -1.2345. All four decimals are written
    // although the column was declared with scale 2.
    EXPECT_EQ(x.Texto("string(" + r1 + "/@PRECO)"), "-1.2345");
    EXPECT_EQ(x.Texto("string(" + r1 + "/@FATOR)"), "2.5");
    EXPECT_EQ(x.Texto("string(" + r1 + "/@ATIVO)"), "1");
    EXPECT_EQ(x.Texto("string(" + r1 + "/@DATA)"), "2024-02-29T13:04:05");
    const std::string r2 = "/xml/rs:data/z:row[2]";
    // Six of the eight columns are null and have no attribute at all. The count is needed because
    // string() of a missing attribute is also empty, which would look the same as an empty value.
    EXPECT_EQ(x.Texto("count(" + r2 + "/@*)"), "2");
    EXPECT_EQ(x.Texto("string(" + r2 + "/@QTD)"), "0");
    EXPECT_EQ(x.Texto("string(" + r2 + "/@ATIVO)"), "0");
}

TEST(MemTable, SavedFileIsAcceptedByXmllint) {
    TTempDirectory dir("memtable");
    const std::string path = dir.Path() + "tabela.xml";
    TMemTable t = TabelaDeTipos();
    t.SaveToXML(path);
    EXPECT_TRUE(korvel::test::XmlLintAccepts(path));
    // Both ways of saving must give the same bytes, which lets the other tests inspect the string
    // alone.
    EXPECT_EQ(ReadFileBytes(path), t.SaveToXMLString());

    // A table without records still has to yield a valid document: the schema stays and there is
    // no z:row.
    TMemTable vazia;
    vazia.AddFieldDef("X", ftString, 1);
    vazia.SaveToXML(path);
    EXPECT_TRUE(korvel::test::XmlLintAccepts(path));
    EXPECT_EQ(XmlLido(vazia.SaveToXMLString()).Texto("count(//z:row)"), "0");
}

TEST(MemTable, RefusesWhatWouldMakeATableOrItsXmlInvalid) {
    TMemTable t;
    t.AddFieldDef("A", ftString, 1);
    // Column names are unique without regard to case, so "a" collides with "A".
    EXPECT_THROW(t.AddFieldDef("a", ftInteger), EDbError);
    EXPECT_THROW(t.AddFieldDef("", ftInteger), EDbError);
    // A record must bring one value per column; two values for one column are refused.
    EXPECT_THROW(t.AppendRecord({1, 2}), EDbError);
    t.AppendRecord({std::string("x")});
    // Once a record exists the columns are fixed, so no row can have fewer values than the table
    // has columns.
    EXPECT_THROW(t.AddFieldDef("B", ftInteger), EDbError);
    // The table holds one row and one column, so row 1 and column 1 each lie just past the end.
    EXPECT_THROW(t.Value(1, 0), EDbError);
    EXPECT_THROW(t.Value(0, 1), EDbError);

    // result columns of expressions have names that cannot be attribute names
    for (const char* nome : {"?column?", "COUNT(*)", "DUAS PALAVRAS", "xmlns", "a:b"}) {
        TMemTable u;
        // The definition itself is accepted with such a name; the error comes only when the XML is
        // written.
        u.AddFieldDef(nome, ftInteger);
        EXPECT_THROW(u.SaveToXMLString(), EDbError) << nome;
    }
    // A file that cannot be created surfaces as the stream's error, not as EDbError.
    EXPECT_THROW(t.SaveToXML("/nao/existe/pasta/t.xml"), EStreamError);
}

TEST(MemTable, RowsKeepTheirByteLayoutAndEscapes) {
    TMemTable t;
    t.AddFieldDef("T", ftString, 40);
    t.AddFieldDef("N", ftInteger);
    // Covers the markup characters, tab and line breaks, text of two, three and four bytes per
    // character, and two characters XML 1.0 forbids: \x01 and U+FFFE. The forbidden ones vanish,
    // so "x\x01y" becomes "xy" and the blank before U+FFFE ends the value. Raw tabs and line
    // breaks would be turned into blanks by a parser reading the attribute, hence the references.
    t.AppendRecord(
        {std::string("a&b<c>d\"e'f\tg\rh\ni \xc3\xa7\xc3\xa3o \xe2\x82\xac \xf0\x9f\x98\x80 x\x01y \xef\xbf\xbe"), 1});
    t.AppendRecord({Variant::Null(), Variant::Null()});
    // An empty string is not null: it is written as T="", while the null row before it has no
    // attribute.
    t.AppendRecord({std::string(""), -2});
    const std::string xml = t.SaveToXMLString();
    // Each row on its own line; tabs and line breaks as character references, controls left out.
    EXPECT_EQ(xml.substr(xml.find("  <rs:data>")), "  <rs:data>\n"
                                                   "    <z:row T=\"a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#13;h&#10;i "
                                                   "\xc3\xa7\xc3\xa3o \xe2\x82\xac \xf0\x9f\x98\x80 xy \" N=\"1\"/>\n"
                                                   "    <z:row/>\n"
                                                   "    <z:row T=\"\" N=\"-2\"/>\n"
                                                   "  </rs:data>\n"
                                                   "</xml>\n");
    EXPECT_TRUE(XmlLido(xml).Ok());
    TTempDirectory dir("memtable");
    t.SaveToXML(dir.Path() + "tabela.xml");
    EXPECT_EQ(ReadFileBytes(dir.Path() + "tabela.xml"), xml);
}

// A character to escape or leave out is found wherever it falls in a long value.
TEST(MemTable, EscapesAreFoundAtEveryPlaceOfALongValue) {
    // U+FFFF must disappear while U+FEFF stays, though both start with the byte \xef; looking at
    // the first byte alone cannot decide.
    const struct {
        std::string in, out;
    } marks[] = {{"&", "&amp;"},          {"\"", "&quot;"},
                 {"\n", "&#10;"},         {"\x1f", ""},
                 {"\xef\xbf\xbf", ""},    {"\xef\xbb\xbf", "\xef\xbb\xbf"},
                 {"\xc3\xa7", "\xc3\xa7"}};
    // With 24 letters, the mark goes to 25 places, from before the "a" to after the "x", so a scan
    // that works in blocks meets it at different offsets and in the tail.
    const std::string plain = "abcdefghijklmnopqrstuvwx";
    for (const auto& m : marks)
        for (size_t at = 0; at <= plain.size(); ++at) {
            TMemTable t;
            t.AddFieldDef("T", ftString, 40);
            t.AppendRecord({plain.substr(0, at) + m.in + plain.substr(at)});
            const std::string xml = t.SaveToXMLString();
            // The whole row is searched for, so a lost or doubled neighbour of the mark fails as
            // well.
            const std::string row = "<z:row T=\"" + plain.substr(0, at) + m.out + plain.substr(at) + "\"/>";
            EXPECT_NE(xml.find(row), std::string::npos) << m.out << " at " << at;
        }
}

} // namespace
