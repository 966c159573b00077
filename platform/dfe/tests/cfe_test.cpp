/*
 * Loads the sale and cancellation documents into TACBrSAT and checks the fields read from them.
 * The sale and the cancellation are held side by side in one component, each with its original
 * text. The second test puts damaged texts over a loaded sale and expects an error that names the
 * problem, with the earlier sale still in place.
 */
#include "platform/dfe/CFeComponent.h"
#include "platform/dfe/DFeError.h"
#include "platform/dfe/tests/DFeTestSupport.h"
#include "platform/rtl/StrUtils.h"

#include <gtest/gtest.h>

using namespace dfetest;

TEST(ACBrSAT, SaleAndCancellationLoadUnchangedAndReadTheirFields) {
    TACBrSAT sat;
    const std::string venda = ReadData("cfe_venda.xml");
    const std::string canc = ReadData("cfe_cancelamento.xml");
    sat.CFe().LoadFromString(venda);
    sat.CFeCanc().LoadFromFile(DataPath("cfe_cancelamento.xml"));
    EXPECT_EQ(sat.CFe().XMLOriginal(), venda);
    EXPECT_EQ(sat.CFeCanc().XMLOriginal(), canc);

    const TCFeFields& v = sat.CFe().Campos();
    // After "CFe35" the key repeats fields checked here: 2403 for the month, the issuer's CNPJ,
    // 59, serial 900004019, number 000123 and code 456789, then a last digit 1.
    EXPECT_EQ(v.ID, "CFe35240311222333000181599000040190001234567891");
    EXPECT_EQ(v.Ide.nCFe, 123);
    EXPECT_EQ(v.Ide.cNF, "456789");
    EXPECT_EQ(v.Ide.nserieSAT, 900004019);
    EXPECT_EQ(v.Ide.dEmi, EncodeDate(2024, 3, 15));
    EXPECT_EQ(v.Ide.hEmi, EncodeTime(10, 30, 5, 0));
    EXPECT_EQ(v.EmitCNPJ, "11222333000181");
    EXPECT_EQ(v.DestCNPJCPF, "12345678909");
    EXPECT_EQ(v.vCFe, Currency(20));
    EXPECT_TRUE(sat.CFe().chCanc().empty());

    const TCFeFields& c = sat.CFeCanc().Campos();
    // A cancellation points to its sale by the whole Id, "CFe" included; on a sale chCanc is
    // empty.
    EXPECT_EQ(sat.CFeCanc().chCanc(), v.ID);
    EXPECT_EQ(c.Ide.nCFe, 124);
    EXPECT_EQ(c.Ide.hEmi, EncodeTime(11, 15, 0, 0)); // the cancellation's own, not the sale's
    EXPECT_EQ(c.DestCNPJCPF, "11444777000161");
    EXPECT_EQ(c.vCFe, Currency(20));

    // A sale without an identified buyer.
    TACBrSAT anon;
    // An empty dest is valid and reads as an empty text, not as a missing element.
    anon.CFe().LoadFromString(StringReplace(venda, "<dest><CPF>12345678909</CPF></dest>", "<dest/>"));
    EXPECT_EQ(anon.CFe().Campos().DestCNPJCPF, "");
}

TEST(ACBrSAT, MissingElementsAreNamedAndTheEarlierDocumentStays) {
    TACBrSAT sat;
    const std::string venda = ReadData("cfe_venda.xml");
    sat.CFe().LoadFromString(venda);
    // Each text departs from what a sale needs in one way, and Expected is a part of the message.
    // Missing elements are named by their path below the root; a date must be written as 20240315,
    // without hyphens.
    struct TCase {
        std::string Text, Expected;
    } cases[] = {
        {StringReplace(venda, "<nCFe>000123</nCFe>", ""), "CFe sem o elemento <infCFe/ide/nCFe>."},
        {StringReplace(venda, "<vCFe>20.00</vCFe>", ""), "CFe sem o elemento <infCFe/total/vCFe>."},
        {StringReplace(venda, "<emit><CNPJ>11222333000181</CNPJ>", "<emit>"), "CFe sem o elemento <infCFe/emit/CNPJ>."},
        {StringReplace(venda, " Id=\"CFe35240311222333000181599000040190001234567891\"", ""), "CFe sem o atributo"},
        {StringReplace(venda, "<dEmi>20240315</dEmi>", "<dEmi>2024-03-15</dEmi>"), "data de emissão \"2024-03-15\""},
        {ReadData("cfe_cancelamento.xml"), "XML não contém um <CFe>: elemento raiz <CFeCanc>."},
        {"<CFe><infCFe", "XML do CFe inválido"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        try {
            sat.CFe().LoadFromString(c.Text);
            ADD_FAILURE() << "loaded";
        } catch (const EDFeError& e) {
            EXPECT_NE(e.Message().find(c.Expected), std::string::npos) << e.Message();
        }
        // Checked after every refusal: both the text and the fields must still be those of the
        // first load, so a load may not change the sale before the new text has been read whole.
        EXPECT_EQ(sat.CFe().XMLOriginal(), venda);
        EXPECT_EQ(sat.CFe().Campos().Ide.nCFe, 123);
    }
    const std::string canc = ReadData("cfe_cancelamento.xml");
    // Renaming the attribute takes away the reference to the sale. Nothing was loaded here before,
    // so the cancellation must still count as not loaded.
    EXPECT_THROW(sat.CFeCanc().LoadFromString(StringReplace(canc, " chCanc=\"", " outro=\"")), EDFeError);
    EXPECT_FALSE(sat.CFeCanc().Carregado());
}
