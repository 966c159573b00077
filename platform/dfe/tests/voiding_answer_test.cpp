/*
 * Checks how TNFeVoidingAnswer::LoadFromText reads a retInutNFe answer. Answer wraps an infInut
 * content in the root element, and kGranted is the content of a granted request. The first test
 * puts that answer in different surroundings and expects the same fields each time. The second
 * expects empty fields where a refusal has no elements. The last loads the good answer first and
 * then a text that must be rejected, so that a failed load is seen to clear what was there.
 */
#include "platform/dfe/NFeVoidingAnswer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

// The namespace is a parameter so that a test can build a text with the right element names in the
// wrong namespace.
std::string Answer(const std::string& info, const std::string& ns = kNs) {
    return "<retInutNFe xmlns=\"" + ns + "\" versao=\"4.00\"><infInut>" + info + "</infInut></retInutNFe>";
}

// The first and last numbers differ, 120 and 125, so a reader that mixes them up fails the
// comparison.
const std::string kGranted = "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>102</cStat>"
                             "<xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF><ano>26</ano>"
                             "<CNPJ>11222333000181</CNPJ><mod>65</mod><serie>3</serie><nNFIni>120</nNFIni>"
                             "<nNFFin>125</nNFFin><dhRecbto>2026-12-17T08:00:00-03:00</dhRecbto>"
                             "<nProt>135260000012345</nProt>";

} // namespace

TEST(NFeVoidingAnswer, ReadsTheAnswerAloneInAnEnvelopeOrProcessed) {
    const std::string alone = Answer(kGranted);
    const std::string envelope = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
                                 "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                 "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4\">" +
                                 alone + "</nfeResultMsg></soap:Body></soap:Envelope>";
    // The request's own infInut comes before the one of the answer here and has a tpAmb but no
    // cStat. A reader that stopped at the first infInut would miss status 102. Only the
    // justification is expected from the request part.
    const std::string processed = "<procInutNFe xmlns=\"" + kNs +
                                  "\" versao=\"4.00\"><inutNFe versao=\"4.00\">"
                                  "<infInut Id=\"ID35261122233300018165003000000120000000125\"><tpAmb>2</tpAmb>"
                                  "<xServ>INUTILIZAR</xServ><xJust>Falha na emissão do cupom</xJust></infInut>"
                                  "</inutNFe>" +
                                  alone + "</procInutNFe>";
    struct Case {
        const std::string* Text;
        // Empty for the texts without the request, because xJust stands in the request and not in
        // the answer.
        const char* Justification;
    } cases[] = {{&alone, ""}, {&envelope, ""}, {&processed, "Falha na emissão do cupom"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.Text);
        TNFeVoidingAnswer a;
        // A text that does not load ends the test here, since the field checks would then only
        // repeat the failure.
        ASSERT_TRUE(a.LoadFromText(*c.Text));
        EXPECT_EQ(a.Environment, "2");
        EXPECT_EQ(a.StatusCode, 102);
        EXPECT_EQ(a.Reason, "Inutilizacao de numero homologado");
        EXPECT_EQ(a.Justification, c.Justification);
        EXPECT_EQ(a.CNPJ, "11222333000181");
        EXPECT_EQ(a.Model, 65);
        EXPECT_EQ(a.Series, 3);
        EXPECT_EQ(a.FirstNumber, 120);
        EXPECT_EQ(a.LastNumber, 125);
        EXPECT_EQ(a.Protocol, "135260000012345");
    }
}

TEST(NFeVoidingAnswer, ARefusalIsAnAnswerWithoutTheRange) {
    TNFeVoidingAnswer a;
    // True means that the text was an answer, not that the range was voided: status 241 loads as
    // well as 102 does.
    ASSERT_TRUE(a.LoadFromText(Answer("<tpAmb>1</tpAmb><verAplic>SP</verAplic><cStat>241</cStat>"
                                      "<xMotivo>Rejeicao: Um numero da faixa ja foi utilizado</xMotivo>"
                                      "<cUF>35</cUF>")));
    EXPECT_EQ(a.Environment, "1");
    EXPECT_EQ(a.StatusCode, 241);
    // An element missing from the answer leaves its field at "" or 0 and does not make the load
    // fail.
    EXPECT_EQ(a.Protocol, "");
    EXPECT_EQ(a.FirstNumber, 0);
}

TEST(NFeVoidingAnswer, AnythingElseIsNoAnswerAndLeavesNothingBehind) {
    // Has tpAmb, cStat, xMotivo and nProt in the right namespace but under another root, so a
    // reader that looked for the field names alone would accept it.
    const std::string authorisation =
        "<retEnviNFe xmlns=\"" + kNs +
        "\" versao=\"4.00\"><tpAmb>2</tpAmb><cStat>104</cStat>"
        "<xMotivo>Lote processado</xMotivo><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
        "<chNFe>35261211222333000181650030000001201000001205</chNFe><nProt>135260000099999</nProt>"
        "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></retEnviNFe>";
    // The series 1a starts with a digit, so a conversion that stops at the first bad character
    // would give 1 and let it pass. 99999999999 is above 2147483647, the top of a 32-bit integer.
    const std::string cases[] = {
        "",
        "   ",
        "não é XML",
        "<retInutNFe xmlns=\"" + kNs + "\"><infInut><tpAmb>2</tpAmb>", // cut short
        authorisation,
        Answer(kGranted, "urn:outro"),                                                       // another layout
        Answer("<tpAmb>3</tpAmb><cStat>102</cStat><xMotivo>x</xMotivo>"),                    // no such environment
        Answer("<tpAmb>2</tpAmb><xMotivo>x</xMotivo>"),                                      // no status
        Answer("<tpAmb>2</tpAmb><cStat>102</cStat><serie>1a</serie><xMotivo>x</xMotivo>"),   // series not a number
        Answer("<tpAmb>2</tpAmb><cStat>102</cStat><nNFFin>99999999999</nNFFin>"),            // beyond an integer
        "<retInutNFe xmlns=\"" + kNs + "\"><tpAmb>2</tpAmb><cStat>102</cStat></retInutNFe>", // no infInut
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        TNFeVoidingAnswer a;
        // Fills the fields first. On a fresh object the checks for empty values below would pass
        // even if a failed load left old data in place.
        ASSERT_TRUE(a.LoadFromText(Answer(kGranted)));
        EXPECT_FALSE(a.LoadFromText(text));
        EXPECT_EQ(a.Environment, "");
        EXPECT_EQ(a.StatusCode, 0);
        EXPECT_EQ(a.CNPJ, "");
        EXPECT_EQ(a.Protocol, "");
        EXPECT_EQ(a.LastNumber, 0);
    }
}
