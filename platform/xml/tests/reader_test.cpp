/*
 * Drives the group reader the way callers do: FindGroup steps into an element by name and
 * occurrence, the Read methods take fields of the current group, and GoUp returns to the group
 * before. Each successful FindGroup needs its own GoUp, while a failed one leaves the position
 * alone. An absent field reads as zero or empty, whereas a field that is present but malformed
 * throws EConvertError.
 */
#include "platform/rtl/Exception.h"
#include "platform/xml/TXMLGroupReader.h"

#include <gtest/gtest.h>

namespace {

// The three Arquivo entries carry different fields on purpose: the first lacks most of them, the
// second nests a value two levels down, and the third has line breaks between its fields and a
// CDATA text.
const char* const Listing = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                            "<RespostaListarArquivos Versao=\"1.0\">"
                            "<SituacaoOperacaoCodigo>0</SituacaoOperacaoCodigo>"
                            "<SituacaoOperacaoDescricao>Opera&#231;&#227;o &amp; OK</SituacaoOperacaoDescricao>"
                            "<IE>123456789</IE>"
                            "<Arquivos>"
                            "<Arquivo><Recibo>R1</Recibo><DataReferencia>2024-01-31</DataReferencia></Arquivo>"
                            "<Arquivo><Recibo>R2</Recibo><Itens><Item><Valor>1.5</Valor></Item></Itens></Arquivo>"
                            "<Arquivo>\n  <Recibo><![CDATA[R3 <x>]]></Recibo>\n"
                            "  <DataHoraRecepcao>2024-02-01T10:20:30-03:00</DataHoraRecepcao>\n"
                            "  <DataHoraProcessamento>2024-02-01T10:21:00</DataHoraProcessamento>\n"
                            "  <TipoRecepcaoCodigo>2</TipoRecepcaoCodigo><Ativo>True</Ativo>\n"
                            "  <Hash>9000000000</Hash></Arquivo>"
                            "</Arquivos></RespostaListarArquivos>";

} // namespace

TEST(XmlGroupReader, GroupsByOccurrenceAndFields) {
    TXMLGroupReader r(Listing);
    ASSERT_TRUE(r.FindGroup("RespostaListarArquivos"));
    EXPECT_EQ(r.GroupAttribute("Versao"), "1.0");
    EXPECT_EQ(r.ReadInteger("SituacaoOperacaoCodigo"), 0);
    EXPECT_EQ(r.ReadText("SituacaoOperacaoDescricao"), "Operação & OK");
    EXPECT_EQ(r.ReadText("IE"), "123456789");
    ASSERT_TRUE(r.FindGroup("Arquivos"));

    std::vector<std::string> recibos;
    // Occurrences count from 1. The call with n = 4 finds nothing and ends the loop, still inside
    // Arquivos.
    for (int n = 1; r.FindGroup("Arquivo", n); ++n) {
        recibos.push_back(r.ReadText("Recibo"));
        if (n == 2) {
            // A field nested in an item of the item.
            ASSERT_TRUE(r.FindGroup("Item"));
            // Currency keeps four decimal places, so 1.5 is the raw value 15000.
            EXPECT_EQ(r.ReadCurrency("Valor"), Currency::FromRaw(15000));
            // Item was found through Itens, two levels below Arquivo, yet one GoUp leads back to
            // Arquivo: it undoes one FindGroup, not one level of elements. The GoUp at the end of
            // the loop body then leaves Arquivo.
            r.GoUp();
        }
        if (n == 3) {
            // The offset -03:00 is dropped, not applied: the clock time 10:20:30 is returned as
            // written.
            EXPECT_EQ(r.ReadDateTime("DataHoraRecepcao"), EncodeDateTime(2024, 2, 1, 10, 20, 30, 0));
            EXPECT_EQ(r.ReadDateTime("DataHoraProcessamento"), EncodeDateTime(2024, 2, 1, 10, 21, 0, 0));
            EXPECT_EQ(r.ReadInteger("TipoRecepcaoCodigo"), 2);
            EXPECT_TRUE(r.ReadBoolean("Ativo"));
            // The value is above the 32-bit limit of 2147483647, hence ReadInt64.
            EXPECT_EQ(r.ReadInt64("Hash"), 9000000000LL);
        }
        // Missing fields read as zero and empty.
        if (n == 1) {
            EXPECT_EQ(r.ReadDate("DataReferencia"), EncodeDate(2024, 1, 31));
            EXPECT_EQ(r.ReadInteger("TipoRecepcaoCodigo"), 0);
            EXPECT_EQ(r.ReadText("HashArquivo"), "");
            EXPECT_EQ(r.ReadCurrency("Valor"), Currency());
            EXPECT_FALSE(r.ReadBoolean("Ativo"));
            EXPECT_EQ(r.ReadDateTime("DataHoraRecepcao").Val, 0);
        }
        r.GoUp();
    }
    EXPECT_EQ(recibos, (std::vector<std::string>{"R1", "R2", "R3 <x>"}));
    // Two groups are still open, RespostaListarArquivos and Arquivos, which shows that every group
    // entered in the loop was left again.
    EXPECT_EQ(r.Depth(), 2);

    // The third occurrence straight from the top.
    TXMLGroupReader top(Listing);
    // From the top the search passes through the levels between, so the third Arquivo is found
    // without entering Arquivos first.
    ASSERT_TRUE(top.FindGroup("Arquivo", 3));
    EXPECT_EQ(top.ReadText("Recibo"), "R3 <x>");
    EXPECT_FALSE(top.FindGroup("Arquivo", 4));
    // A fresh reader is used because the one above already stands inside the third Arquivo and
    // would search only there.
    EXPECT_FALSE(TXMLGroupReader(Listing).FindGroup("Arquivo", 4));
    // Names must match whole; the beginning of RespostaListarArquivos is not enough.
    EXPECT_FALSE(TXMLGroupReader(Listing).FindGroup("Resposta"));
}

TEST(XmlGroupReader, NestedNamesAndBadValues) {
    // The b inside the first b is not counted as an occurrence: number 2 is the empty element and
    // number 3 the one holding x.
    TXMLGroupReader r("<a><b><b>inner</b><c>1</c></b><b/><b>x</b></a>");
    ASSERT_TRUE(r.FindGroup("b", 1));
    EXPECT_EQ(r.ReadText("c"), "1");
    r.GoUp();
    ASSERT_TRUE(r.FindGroup("b", 2));
    EXPECT_EQ(r.Group(), "");
    r.GoUp();
    ASSERT_TRUE(r.FindGroup("b", 3));
    EXPECT_EQ(r.Group(), "x");
    // an empty name is no element: answered at once, the group unchanged
    EXPECT_FALSE(r.FindGroup(""));
    EXPECT_FALSE(r.HasField(""));
    EXPECT_EQ(r.ReadText(""), "");
    EXPECT_EQ(r.Group(), "x");

    // Each field fails for its own reason: a letter after digits, month 13, hour 25, and a decimal
    // comma where a point is expected.
    TXMLGroupReader bad("<r><n>12a</n><d>2024-13-01</d><t>2024-01-01T25:00:00</t><v>1,5</v></r>");
    EXPECT_THROW(bad.ReadInteger("n"), EConvertError);
    EXPECT_THROW(bad.ReadDate("d"), EConvertError);
    EXPECT_THROW(bad.ReadDateTime("t"), EConvertError);
    EXPECT_THROW(bad.ReadCurrency("v"), EConvertError);
    EXPECT_EQ(TXMLGroupReader::ParseDateTime("2024-01-01T08:00:00Z"), EncodeDateTime(2024, 1, 1, 8, 0, 0, 0));
    // The fraction is dropped along with the offset, so .250 gives zero milliseconds and the hour
    // stays 8.
    EXPECT_EQ(TXMLGroupReader::ParseDateTime("2024-01-01T08:00:00.250+01:00"), EncodeDateTime(2024, 1, 1, 8, 0, 0, 0));
}
