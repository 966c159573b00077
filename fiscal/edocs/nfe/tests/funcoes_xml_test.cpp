/*
 * Checks the XML reading helpers against one small sample document and a few broken ones. LeTag is
 * tested for typed values and for its error texts, LeGrupos for the positions and text of the
 * groups it returns, and RemoveIDeCNF for the exact text it leaves. The tests use the messaging
 * environment because read failures are also written to the log.
 */
#include "fiscal/edocs/nfe/KVUFuncoesXML.h"
#include "fiscal/edocs/nfe/tests/MensageriaTeste.h"

using namespace mensageriateste;

namespace {

// The line breaks around the first det are deliberate: they create text nodes, which count in the
// positions LeGrupos reports.
const std::string Xml = "<NFe><infNFe versao=\"4.00\" Id=\"NFe123\"><ide><nNF>45</nNF><vale>12345</vale>"
                        "<dhEmi>2020-03-05 14:05:09</dhEmi><ativo>true</ativo><grande>9876543210</grande>"
                        "<preco>1,234.56</preco></ide>\n<det nItem=\"1\"><x/></det>\n<total/><det nItem=\"2\"/>"
                        "</infNFe></NFe>";

class FuncoesXML : public TAmbiente {};

} // namespace

TEST_F(FuncoesXML, LeTagPorTipo) {
    struct Caso {
        const char* caminho;
        Variant esperado;
    } casos[] = {
        {"NFe.infNFe.ide.nNF:Integer", Variant(45)},
        {"[NFe].[infNFe].[ide].nNF", Variant("45")},
        {"NFe infNFe ide vale:Currency:5:2", Variant(Currency::FromRaw(1234500))},
        {"NFe.infNFe.ide.preco:Currency", Variant(Currency::FromRaw(12345600))},
        {"NFe.infNFe.ide.grande:Int64", Variant(9876543210LL)},
        {"NFe.infNFe.ide.ativo:boolean", Variant(true)},
        {"NFe.infNFe.ide.dhEmi:DateTime", Variant("05/03/2020 14:05:09")},
        {"NFe.infNFe.ide.dhEmi:Date", Variant("05/03/2020")},
        {"NFe.infNFe.versao", Variant("4.00")}, // an attribute of the group
    };
    // The type is compared as well as the text, since the number 45 and the text "45" read the
    // same. With the suffix 5:2, 12345 becomes 123.45, which Currency holds as 1234500
    // ten-thousandths.
    for (const Caso& c : casos) {
        const Variant v = TFuncoesXML::LeTag(Xml, c.caminho);
        EXPECT_EQ(v.VarType(), c.esperado.VarType()) << c.caminho;
        EXPECT_EQ(v.AsString(), c.esperado.AsString()) << c.caminho;
    }
}

TEST_F(FuncoesXML, LeTagErros) {
    EXPECT_EQ(Erro([] { TFuncoesXML::LeTag(Xml, "NFe.infNFe.ide.cNF"); }), "Tag do Campo não encontrada.");
    EXPECT_EQ(Erro([] { TFuncoesXML::LeTag(Xml, "NFe.emit.CNPJ"); }), "XML do Grupo não encontrado.");
    EXPECT_EQ(Erro([] { TFuncoesXML::LeTag(" ", "NFe.ide"); }), "XML não informado.");
    // Only the prefix is compared, as the rest of the message depends on the parser.
    EXPECT_EQ(Erro([] { TFuncoesXML::LeTag("<NFe><ide>", "NFe.ide"); }).rfind("Erro na leitura do XML: ", 0), 0u);
    EXPECT_NE(Log().find("ERRO na leitura XML: "), std::string::npos);
    EXPECT_NE(Log().find("<NFe><ide>"), std::string::npos);
    EXPECT_EQ(Erro([] { TFuncoesXML::GetXMLDocument(""); }), "Conteúdo vazio");
}

TEST_F(FuncoesXML, LeGruposComPosicoesEntreTodosOsNos) {
    const auto dets = TFuncoesXML::LeGrupos(Xml, "NFe.infNFe:det");
    ASSERT_EQ(dets->size(), 2u);
    // ide 0, text 1, det 2, text 3, total 4, det 5
    EXPECT_EQ((*dets)[0]->Chave, "2");
    EXPECT_EQ((*dets)[0]->XML, "<det nItem=\"1\"><x/></det>");
    EXPECT_EQ((*dets)[1]->Chave, "5");
    // Only the four elements are returned, although the text nodes between them take up positions.
    EXPECT_EQ(TFuncoesXML::LeGrupos(Xml, "NFe.infNFe")->size(), 4u);
    const auto todo = TFuncoesXML::LeGrupos(Xml, "");
    ASSERT_EQ(todo->size(), 1u);
    EXPECT_EQ((*todo)[0]->Chave, "0");
    EXPECT_EQ((*todo)[0]->XML, Xml);
}

// Id and cNF are removed by editing the text, so the space that stood before Id remains. A note
// with neither comes back unchanged.
TEST_F(FuncoesXML, RemoveIDeCNF) {
    const std::string chave = "35240311222333000181550010000012341202403150";
    EXPECT_EQ(TFuncoesXML::RemoveIDeCNF("<NFe><infNFe versao=\"4.00\" Id=\"NFe" + chave +
                                        "\"><ide><cUF>35</cUF><cNF>20240315</cNF><mod>55</mod></ide></infNFe></NFe>"),
              "<NFe><infNFe versao=\"4.00\" ><ide><cUF>35</cUF><mod>55</mod></ide></infNFe></NFe>");
    const std::string sem = "<NFe><infNFe versao=\"4.00\"><ide><cUF>35</cUF></ide></infNFe></NFe>";
    EXPECT_EQ(TFuncoesXML::RemoveIDeCNF(sem), sem);
}
