/*
 * Checks the XML the application writes for sales and cancellations, and that it can be read
 * again. PreencheVenda fills a rich sale, which is compared with a stored file, while a sale with
 * almost nothing set shows the defaults and which elements are left out. The reading tests write,
 * load and write again, expecting the same text. Generating a text also loads it into the
 * component, so later checks on the same object see the sale as read back.
 */
#include "platform/dfe/CFeComponent.h"
#include "platform/dfe/CFeWriter.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/tests/DFeTestSupport.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/TXMLDocument.h"

#include <gtest/gtest.h>

using namespace dfetest;

namespace {

// A sale of two items, one of a regime-normal and one of a Simples Nacional situation, with delivery,
// two payments and a complement.
void PreencheVenda(TACBrSAT& sat) {
    // The configuration and the signAC callback are set before InicializaCFe, which starts the new
    // sale; the sale's own fields are filled after it.
    sat.Config().ide_CNPJ = "16716114000172";
    sat.Config().ide_numeroCaixa = 7;
    sat.Config().emit_CNPJ = "11222333000181";
    sat.Config().emit_IE = "110042490114";
    // The ampersand has to be escaped in the XML, or the parse of the generated text would fail.
    sat.Device().OnGetsignAC = [](std::string& a) { a = "SGR-SAT & CIA"; };
    sat.IdentarXML = true;
    sat.InicializaCFe();
    TCFe& c = sat.CFe();
    c.Emit.IM = "123123";
    c.Dest = {"12345678909", "JOÃO DA SILVA"};
    c.Entrega = {"RUA DAS FLORES", "100", "", "CENTRO", "SAO PAULO", "SP"};

    TCFeDet a;
    a.nItem = 1;
    // Filled by position, in the order the fields are declared. FromRaw counts ten-thousandths, so
    // the quantity 29990 is 2.9990 and the last value, 5000, is 0.50.
    a.Prod = {"1001",
              "7891234567895",
              "PÃO FRANCÊS",
              "19052090",
              "5102",
              "KG",
              Currency::FromRaw(29990),
              10.01,
              TpcnindRegra::irArredondamento,
              Currency(1),
              Currency(),
              Currency(),
              Currency::FromRaw(5000)};
    a.Imposto.vItem12741 = Currency::FromRaw(45000);
    a.Imposto.ICMS.CST = TpcnCSTIcms::cst00;
    a.Imposto.ICMS.pICMS = Currency(18);
    // 300200 is 30.02, the quantity 2.9990 times the price 10.01, which is 30.01999, rounded to
    // cents. 165 is 0.0165.
    a.Imposto.PIS = {TpcnCstPis::pis01, Currency::FromRaw(300200), Currency::FromRaw(165), Currency(), Currency(),
                     Currency()};
    a.Imposto.COFINS = {TpcnCstCofins::cof04, Currency(), Currency(), Currency(), Currency(), Currency()};
    a.infAdProd = "Lote 12";
    c.Det.push_back(a);

    // Set by name, so the fields not mentioned, such as the bar code, keep their defaults and
    // exercise the writer's handling of absent values.
    TCFeDet b;
    b.nItem = 2;
    b.Prod.cProd = "2002";
    b.Prod.xProd = "CAFÉ";
    b.Prod.CFOP = "5405";
    b.Prod.uCom = "UN";
    b.Prod.qCom = Currency(1);
    b.Prod.vUnCom = 0.01;
    b.Prod.vOutro = Currency::FromRaw(2500);
    b.Imposto.ICMS.orig = TpcnOrigemMercadoria::oeEstrangeiraImportacaoDireta;
    // This item sets CSOSN where the first one sets CST, so both forms of the ICMS group are
    // written.
    b.Imposto.ICMS.CSOSN = TpcnCSOSNIcms::csosn500;
    c.Det.push_back(b);

    c.Total.DescAcrEntr.vAcresSubtot = Currency::FromRaw(15000);
    c.Total.vCFeLei12741 = Currency::FromRaw(45000);
    c.Pagto.push_back({TpcnCodigoMP::mpDinheiro, Currency(10), 0});
    // 214100 is 21.41, and the 4 is the cAdmC that the reading test looks for.
    c.Pagto.push_back({TpcnCodigoMP::mpCartaodeCredito, Currency::FromRaw(214100), 4});
    // The semicolons, the last one included, must come back unchanged when the text is read.
    c.InfAdic.infCpl = "Obs fiscal;Entrega às 10h;";
}

} // namespace

TEST(CFeWriter, SaleInputHasOnlyTheApplicationsTagsIndentedByThree) {
    TACBrSAT sat;
    PreencheVenda(sat);
    const std::string xml = sat.GerarXMLCFe();
    EXPECT_EQ(xml, ReadData("cfe_entrada_venda.xml"));
    EXPECT_NO_THROW(TXMLDocument::Parse(xml));
    // The text becomes the sale held, as the application's input.
    EXPECT_EQ(sat.CFe().XMLOriginal(), xml);
    EXPECT_EQ(sat.CFe().Campos().EmitCNPJ, "11222333000181");
    EXPECT_EQ(sat.CFe().Campos().Ide.numeroCaixa, 7);
    // The application's input has no Id attribute, so the ID is empty here, unlike in a document
    // loaded from cfe_venda.xml.
    EXPECT_TRUE(sat.CFe().Campos().ID.empty());

    sat.IdentarXML = false;
    // The same sale is generated a second time from what the first generation read back.
    EXPECT_EQ(sat.GerarXMLCFe().find('\n'), std::string::npos);
}

TEST(CFeWriter, ANewSaleTakesTheDefaultsAndLeavesOutWhatIsNotGiven) {
    TACBrSAT sat;
    sat.Config().emit_CNPJ = "11111111111111";
    sat.InicializaCFe();
    // Raw 700 is 0.07, written as versaoDadosEnt="0.07" below.
    EXPECT_EQ(sat.CFe().infCFe.versaoDadosEnt, Currency::FromRaw(700));
    EXPECT_EQ(sat.CFe().ide.numeroCaixa, 1);
    EXPECT_EQ(sat.CFe().Emit.indRatISSQN, TpcnindRatISSQN::irNao);
    // Absent values are treated in two ways: CNPJ, signAC, IE and dest are written as empty
    // elements, while IM, the delivery, the items, the payments and the additional information are
    // left out. The total of vCFeLei12741 is written even at zero, and the cash register is padded
    // to three digits.
    EXPECT_EQ(sat.GerarXMLCFe(),
              "<CFe><infCFe versaoDadosEnt=\"0.07\"><ide><CNPJ/><signAC/><numeroCaixa>001</numeroCaixa>"
              "</ide><emit><CNPJ>11111111111111</CNPJ><IE/><indRatISSQN>N</indRatISSQN></emit>"
              "<dest/><total><vCFeLei12741>0.00</vCFeLei12741></total></infCFe></CFe>");
    // Clear also empties the issuer's CNPJ that came from the configuration.
    sat.CFe().Clear();
    EXPECT_FALSE(sat.CFe().Carregado());
    EXPECT_TRUE(sat.CFe().Emit.CNPJ.empty());
}

TEST(CFeWriter, CancellationOfTheSaleHeld) {
    TACBrSAT sat;
    sat.Device().OnGetsignAC = [](std::string& a) { a = "ASSINATURA"; };
    sat.CFe().LoadAny(ReadData("cfe_venda.xml"));
    ASSERT_EQ(sat.CFe().Campos().ID, "CFe35240311222333000181599000040190001234567891");
    // No CNPJ is configured in this test, so the one in the text, like the buyer's CPF, comes from
    // the sale held. The signAC comes from the callback.
    sat.CFe2CFeCanc();
    EXPECT_EQ(sat.CFeCanc().ChaveCancelamento, "CFe35240311222333000181599000040190001234567891");
    sat.IdentarXML = true;
    EXPECT_EQ(sat.GerarXMLCFeCanc(), "<CFeCanc>\n"
                                     "   <infCFe chCanc=\"CFe35240311222333000181599000040190001234567891\">\n"
                                     "      <ide>\n"
                                     "         <CNPJ>16716114000172</CNPJ>\n"
                                     "         <signAC>ASSINATURA</signAC>\n"
                                     "         <numeroCaixa>001</numeroCaixa>\n"
                                     "      </ide>\n"
                                     "      <emit/>\n"
                                     "      <dest>\n"
                                     "         <CPF>12345678909</CPF>\n"
                                     "      </dest>\n"
                                     "      <total/>\n"
                                     "   </infCFe>\n"
                                     "</CFeCanc>");
    // Generating the text loads it as well, so the reference can be read from the cancellation at
    // once.
    EXPECT_EQ(sat.CFeCanc().chCanc(), "CFe35240311222333000181599000040190001234567891");
}

// Every value the writer writes is read again: written, read into another sale and written again, the text is
// the same; so for a cancellation. A value that does not read leaves the sale held as it was.
TEST(CFeWriter, TheInputReadsBackWhole) {
    TACBrSAT sat;
    PreencheVenda(sat);
    sat.IdentarXML = false;
    const std::string xml = sat.GerarXMLCFe();
    TCFe lido;
    lido.LoadAny(xml);
    // The free function takes the number of blanks per level; 0 writes everything on one line.
    EXPECT_EQ(GerarXMLCFe(lido, 0), xml);
    // An ASSERT, because the lines below index the items and would read past the end if some were
    // lost.
    ASSERT_EQ(lido.Det.size(), 2u);
    // Compared exactly: the price is a floating-point number and must come back from its text as
    // the same value.
    EXPECT_EQ(lido.Det[0].Prod.vUnCom, 10.01);
    EXPECT_EQ(lido.Det[0].Prod.qCom, Currency::FromRaw(29990));
    EXPECT_EQ(lido.Det[0].Imposto.ICMS.pICMS, Currency(18));
    EXPECT_EQ(lido.Det[0].Imposto.PIS.pPIS, Currency::FromRaw(165));
    EXPECT_EQ(lido.Det[1].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosn500);
    EXPECT_EQ(lido.Det[1].Imposto.ICMS.orig, TpcnOrigemMercadoria::oeEstrangeiraImportacaoDireta);
    EXPECT_EQ(lido.Dest.xNome, "JOÃO DA SILVA");
    EXPECT_EQ(lido.Entrega.xBairro, "CENTRO");
    ASSERT_EQ(lido.Pagto.size(), 2u);
    EXPECT_EQ(lido.Pagto[1].cAdmC, 4);
    EXPECT_EQ(lido.Total.DescAcrEntr.vAcresSubtot, Currency::FromRaw(15000));
    EXPECT_EQ(lido.InfAdic.infCpl, "Obs fiscal;Entrega às 10h;");

    // the indented text too, and the emptiest sale
    sat.IdentarXML = true;
    const std::string identado = sat.GerarXMLCFe();
    // The sale has been written and loaded into itself twice by now; had reading added to the
    // items and not replaced them, there would be more than two.
    EXPECT_EQ(sat.CFe().Det.size(), 2u);
    EXPECT_EQ(GerarXMLCFe(sat.CFe(), 3), identado);
    TACBrSAT vazio;
    vazio.InicializaCFe();
    const std::string minimo = vazio.GerarXMLCFe();
    // lido still holds the two items of the full sale, so this also shows that a load drops what
    // the new text does not have.
    lido.LoadAny(minimo);
    EXPECT_EQ(GerarXMLCFe(lido, 0), minimo);
    EXPECT_TRUE(lido.Det.empty());

    // Each pair spoils one value: a rule letter that is not known, a decimal comma, and a word
    // where a number belongs.
    for (const auto& [de, para] : {std::pair{"<indRegra>A</indRegra>", "<indRegra>X</indRegra>"},
                                   {"<qCom>2.9990</qCom>", "<qCom>2,999</qCom>"},
                                   {"<numeroCaixa>007</numeroCaixa>", "<numeroCaixa>sete</numeroCaixa>"}}) {
        const std::string ruim = StringReplace(xml, de, para);
        // If the searched text were not in the XML, the replacement would change nothing and the
        // case would load good input; this stops the test at that point.
        ASSERT_NE(ruim, xml) << de;
        EXPECT_THROW(lido.LoadAny(ruim), EDFeError) << para;
        // lido held the minimal sale before the refused load and must hold it still, with no items
        // of the refused text.
        EXPECT_EQ(lido.XMLOriginal(), minimo) << para;
        EXPECT_TRUE(lido.Det.empty()) << para;
    }

    sat.CFe().LoadAny(ReadData("cfe_venda.xml"));
    sat.CFe2CFeCanc();
    const std::string canc = sat.GerarXMLCFeCanc();
    TCFeCanc cancLido;
    cancLido.LoadInputFromString(canc);
    // IdentarXML is still on, so the text is compared with one written at three blanks per level.
    EXPECT_EQ(GerarXMLCFeCanc(cancLido, 3), canc);
    EXPECT_EQ(cancLido.ide.signAC, sat.CFeCanc().ide.signAC);
}

// Loads both kinds of text through the same call, one after the other into the same sale, so the
// second has to replace the first.
TEST(CFeWriter, LoadAnyTakesTheDevicesCFeOrTheApplicationsInput) {
    TACBrSAT sat;
    PreencheVenda(sat);
    const std::string entrada = sat.GerarXMLCFe();
    TACBrSAT outro;
    outro.CFe().LoadAny(entrada);
    EXPECT_EQ(outro.CFe().XMLOriginal(), entrada);
    EXPECT_EQ(outro.CFe().Campos().DestCNPJCPF, "12345678909");
    EXPECT_EQ(outro.CFe().Campos().Ide.CNPJ, "16716114000172");

    outro.CFe().LoadAny(ReadData("cfe_venda.xml"));
    EXPECT_EQ(outro.CFe().Campos().Ide.nCFe, 123);
    // The issuer's CNPJ is required in the application's input too; without it the load is
    // refused.
    EXPECT_THROW(outro.CFe().LoadAny(StringReplace(entrada, "<CNPJ>11222333000181</CNPJ>", "")), EDFeError);
    EXPECT_THROW(outro.CFe().LoadAny("<CFe><infCFe"), EDFeError);
    // After both refusals the sale from cfe_venda.xml, number 123, is still the one held.
    EXPECT_EQ(outro.CFe().Campos().Ide.nCFe, 123);
}
