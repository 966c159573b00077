/*
 * Checks the vault record in memory and in its JSON form, without touching a database. Records are
 * filled through setters and public fields, written by TGuardaHelper::toJSON and read back by
 * fromJSON or, for lists, fromJSON2List. The expectations fix three things: how setters and
 * getters adjust values, the exact key sequence and text forms of the output, and what reading
 * falls back to when a key is absent or holds an odd value.
 */
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUGuardaHelper.h"
#include "shared/json/KVUJSON.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Guarda, SettersTrimAndLimitAndThePrinterDependsOnTheModel) {
    struct {
        int dado;
        int guardado;
    } sessoes[] = {{1000000, 0}, {-1, 0}, {999999, 999999}, {0, 0}, {123, 123}};
    // The rows sit on both sides of the limits: 999999 and 0 are kept, while 1000000 and -1 read
    // back as 0 instead of raising an error.
    for (const auto& c : sessoes) {
        TGuarda g;
        g.SAT()->SetNumeroSessao(c.dado);
        EXPECT_EQ(g.SAT()->NumeroSessao(), c.guardado) << c.dado;
    }

    TGuarda g;
    // The codes are text, so trimming removes the outer blanks but leaves leading zeros: " 001 "
    // becomes "001", not "1".
    g.SetCodfil(" 001 ");
    g.SetNumecf(" 2 ");
    g.SetCodser("  1");
    EXPECT_EQ(g.Codfil(), "001");
    EXPECT_EQ(g.Numecf(), "2");
    EXPECT_EQ(g.Codser(), "1");

    // Defaults of a new record.
    EXPECT_EQ(g.Situacao, TEnumSituacaoGuarda::sgNaoProcessado);
    EXPECT_EQ(g.Operacao, TEnumOperacaoGuarda::ogNaoDefinido);
    EXPECT_EQ(g.ModeloFiscal, TEnumModeloDocumento::mdVazio);
    EXPECT_TRUE(g.Propria);
    EXPECT_TRUE(g.ImpressaoAutomatica);

    g.SetImpressora("DANFE1");
    struct {
        TEnumModeloDocumento modelo;
        const char* impressora;
    } modelos[] = {{TEnumModeloDocumento::mdNFCe, ""},
                   {TEnumModeloDocumento::mdCFeSAT, ""},
                   {TEnumModeloDocumento::mdNFe, "DANFE1"},
                   {TEnumModeloDocumento::mdNFSe, "DANFE1"},
                   {TEnumModeloDocumento::mdVazio, ""}};
    // The printer name is set once, before the loop, and only the model changes. Since mdNFe shows
    // "DANFE1" again after two models gave an empty name, the getter hides the stored name by
    // model and does not erase it.
    for (const auto& c : modelos) {
        g.ModeloFiscal = c.modelo;
        EXPECT_EQ(g.Impressora(), c.impressora);
        // The JSON carries what the getter returns, so a name hidden by the model is not sent
        // either.
        EXPECT_EQ(TGuardaHelper::toJSON(g)["gua_impressora"], c.impressora);
    }
}

TEST(GuardaJSON, KeysInTheirSequenceLineBreaksAndZeroDates) {
    TGuarda g;
    g.Id = 7;
    g.SetCodfil("001");
    g.Numnot = 15;
    g.XMLSefaz = "<a>\r\n<b/>";
    g.ModeloFiscal = TEnumModeloDocumento::mdNFCe;
    g.Situacao = TEnumSituacaoGuarda::sgEnviado;
    g.Operacao = TEnumOperacaoGuarda::ogVenda;
    g.MensagemJson()->CodigoDeRetornoSAT = 6000;
    TJSONValue o = TGuardaHelper::toJSON(g);

    // The sequence itself is checked, which needs a JSON object that keeps its insertion order;
    // one sorted by name would put gua_atu_em before gua_id.
    std::vector<std::string> chaves;
    for (auto it = o.begin(); it != o.end(); ++it)
        chaves.push_back(it.key());
    const std::vector<std::string> esperadas = {"gua_id",
                                                "gua_cnpj",
                                                "gua_codfil",
                                                "gua_numecf",
                                                "gua_codser",
                                                "gua_numnot",
                                                "gua_xml",
                                                "gua_datinc",
                                                "gua_atu_em",
                                                "gua_datcont",
                                                "gua_datenv",
                                                "gua_situacao",
                                                "gua_msg",
                                                "gua_modfis",
                                                "gua_operacao",
                                                "gua_xmltrn",
                                                "gua_xml_canc",
                                                "gua_chavea",
                                                "gua_protocolo",
                                                "gua_satsessao",
                                                "gua_satserie",
                                                "gua_satcfe",
                                                "gua_satrecibovenda",
                                                "gua_satrecibocanc",
                                                "gua_msgjson",
                                                "gua_export",
                                                "gua_propria",
                                                "gua_xml_aux",
                                                "gua_lock",
                                                "gua_canhoto",
                                                "gua_dataautorizacao",
                                                "gua_protocolocanc",
                                                "gua_datacanc",
                                                "gua_impressaoautomatica",
                                                "gua_lote",
                                                "gua_nfsenumero",
                                                "gua_nfsecodigoverificacao",
                                                "gua_nfsexmlconsulta",
                                                "gua_impressora",
                                                "gua_exptabfis",
                                                "gua_emailpara",
                                                "gua_recibo"};
    EXPECT_EQ(chaves, esperadas);

    const std::string texto = o.dump();
    // toJSON turns the line break into a backslash and an n, and dump escapes that backslash
    // again, hence two of them in the text. Reading turns the pair back into carriage return and
    // line feed.
    EXPECT_NE(texto.find(R"("gua_xml":"<a>\\n<b/>")"), std::string::npos) << texto;
    // A date that was not set is written as day zero of TDateTime, not as null, and comes back as
    // 0 below.
    EXPECT_NE(texto.find(R"("gua_datinc":"30/12/1899 00:00:00")"), std::string::npos) << texto;
    // Enumerations travel as their text codes, not as positions: sgEnviado is "1", mdNFCe "65" and
    // ogVenda "V".
    EXPECT_EQ(o["gua_situacao"], "1");
    EXPECT_EQ(o["gua_modfis"], "65");
    EXPECT_EQ(o["gua_operacao"], "V");
    EXPECT_EQ(o["gua_msgjson"]["CodigoDeRetornoSAT"], 6000);

    auto lido = TGuardaHelper::fromJSON(&o);
    EXPECT_EQ(lido->XMLSefaz, "<a>\r\n<b/>");
    EXPECT_EQ(lido->DataInclusao.Val, 0);
    EXPECT_EQ(lido->DataCancelamento.Val, 0);
    EXPECT_EQ(lido->Id, 7);
    EXPECT_EQ(lido->Numnot, 15);
    EXPECT_EQ(lido->Situacao, TEnumSituacaoGuarda::sgEnviado);
    EXPECT_EQ(lido->ModeloFiscal, TEnumModeloDocumento::mdNFCe);
    EXPECT_EQ(lido->Operacao, TEnumOperacaoGuarda::ogVenda);
    EXPECT_EQ(lido->MensagemJson()->CodigoDeRetornoSAT, 6000);
    EXPECT_TRUE(lido->Propria);
}

TEST(GuardaJSON, ReadingRulesOfMissingAndOddValues) {
    // The upper-case GUA_CODFIL is found too, so key names are matched without regard to case.
    // Values still pass the rules of the setters: " 002 " is trimmed and session 1000000 becomes
    // 0.
    TJSONValue o = TJSONValue::parse(R"({"GUA_CODFIL":" 002 ","gua_modfis":"1","gua_satsessao":1000000,
        "gua_datenv":"31/01/2026 10:20:30","gua_numnot":"12","gua_nfsenumero":"77"})");
    auto g = TGuardaHelper::fromJSON(&o);
    EXPECT_EQ(g->Codfil(), "002");
    // Absent keys do not leave the defaults of a new record: the operation becomes ogOutros
    // instead of ogNaoDefinido and the situation sgNulo instead of sgNaoProcessado. The unknown
    // model code "1" becomes mdVazio.
    EXPECT_EQ(g->Operacao, TEnumOperacaoGuarda::ogOutros);
    EXPECT_EQ(g->Situacao, TEnumSituacaoGuarda::sgNulo);
    EXPECT_EQ(g->ModeloFiscal, TEnumModeloDocumento::mdVazio);
    EXPECT_EQ(g->SAT()->NumeroSessao(), 0);
    EXPECT_EQ(g->DataEnvio.Val, EncodeDateTime(2026, 1, 31, 10, 20, 30, 0).Val);
    EXPECT_EQ(g->Numnot, 0); // a text where a number belongs
    EXPECT_EQ(g->NFSe()->Numero, "77");
    // Absent flags read as false although a new record starts with both true, so a sender has to
    // write them.
    EXPECT_FALSE(g->Propria);
    EXPECT_FALSE(g->ImpressaoAutomatica);

    // A null pointer still gives a whole record, with the same fallbacks as an object without
    // keys.
    auto vazio = TGuardaHelper::fromJSON(nullptr);
    EXPECT_EQ(vazio->ModeloFiscal, TEnumModeloDocumento::mdVazio);
    EXPECT_EQ(vazio->Situacao, TEnumSituacaoGuarda::sgNulo);
    EXPECT_FALSE(vazio->Propria);

    // Without the ListaGuarda key the result is an empty list, not null, so Count can be called on
    // it directly.
    TJSONValue semLista = TJSONValue::parse(R"({"Outra":[]})");
    EXPECT_EQ(TGuardaHelper::fromJSON2List(&semLista)->Count(), 0);
    TJSONValue lista = TJSONValue::parse(R"({"ListaGuarda":[{"gua_numnot":1},{"gua_numnot":2}]})");
    auto l = TGuardaHelper::fromJSON2List(&lista);
    ASSERT_EQ(l->Count(), 2);
    EXPECT_EQ(l->Items(1)->Numnot, 2);
}

} // namespace
