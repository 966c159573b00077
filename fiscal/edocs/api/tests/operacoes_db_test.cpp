/*
 * Exercises the remaining note operations of the API against a simulated SEFAZ and a real
 * database: cancellation, correction letter, number voiding, queries, service status, calls by
 * name and SVC contingency. A test usually brings a note to a known state with Autoriza or
 * Recusada, sets the SEFAZ answer, runs one operation, and compares the returned object with the
 * stored row and the recorded requests. The order matters, because SefazNormal puts the simulated
 * answers back and has to come before a scenario meant to last.
 */
#include "fiscal/edocs/api/KVUNFeAPIRegistro.h"
#include "fiscal/edocs/api/KVURetornoCartaCorrecao.h"
#include "fiscal/edocs/api/tests/NFeAPITeste.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "shared/json/KVUJSON.h"

using namespace nfeapiteste;

namespace {

// Fixture with shortcuts that bring a note to a starting state. Both helpers assert their outcome,
// so a broken starting point shows up there and not as a puzzling failure later.
class Operacoes : public TNFeAPI {
protected:
    // An authorised NFC-e under the number.
    void Autoriza(int n) { ASSERT_FALSE(Autentica(n, Nota(n))->Controle().Err); }
    // A note that SEFAZ refused, left in 'E'.
    void Recusada(int n) {
        // The refusal applies to this one authorisation; SefazNormal at the end restores the usual
        // answers for the operation under test.
        sefaz.Cenario("NFeAutorizacao", {.cStat = 539, .xMotivo = "Rejeicao: Duplicidade"});
        Autentica(n, Nota(n));
        ASSERT_EQ(Situacao(n), "E");
        SefazNormal();
    }
    // The last two references are filled by the operation with the cancellation XML and the note
    // XML. The event time is the moment of the call.
    std::unique_ptr<TAPIResult> Cancela(int n, const std::string& pJustificativa, std::string& pXMLCanc,
                                        std::string& pXMLNota) {
        return api.CancelarNFeSefaz("001", CNPJ, "1", "001", n, pJustificativa, Now(), pXMLCanc, pXMLNota, "");
    }
};

const std::string Justificativa15 = "  Erro de valorXY  "; // 15 characters after trimming

} // namespace

TEST_F(Operacoes, CancelamentoJustificativaDe15Caracteres) {
    Autoriza(31);
    // The empty request list checked below depends on this call, since Autoriza has just talked to
    // SEFAZ.
    SefazNormal();
    std::string canc, nota;
    // Sixteen characters as typed but fourteen once trimmed, so the minimum is applied to the
    // trimmed text.
    auto r = Cancela(31, " Erro de valorX ", canc, nota);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Msg,
              "Justificativa do cancelamento precisa ter no mínimo 15 caracteres! Nota: [001-001-1-31]");
    EXPECT_TRUE(sefaz.Pedidos().empty());

    r = Cancela(31, Justificativa15, canc, nota);
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "OK");
    // Int carries the status SEFAZ gave to the cancellation event.
    EXPECT_EQ(r->Conteudo().Int, 135);
    EXPECT_EQ(Situacao(31), "C");
    EXPECT_FALSE(Texto("SELECT gua_protocolocanc FROM guarda WHERE gua_numnot = 31").empty());
    EXPECT_FALSE(Texto("SELECT gua_datacanc FROM guarda WHERE gua_numnot = 31").empty());
    EXPECT_NE(canc.find("procEventoNFe"), std::string::npos) << canc;
    EXPECT_EQ(nota, Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 31"));
    EXPECT_NE(LogAplicacao().find("Registrando e-mail da Nota [001-001-1-31]."), std::string::npos);

    // cancelled already: the stored XMLs, SEFAZ not asked
    SefazNormal();
    // Fresh strings, so the equalities below can only hold if the second call fills them itself.
    std::string canc2, nota2;
    r = Cancela(31, Justificativa15, canc2, nota2);
    EXPECT_FALSE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Msg, "OK");
    EXPECT_EQ(canc2, canc);
    EXPECT_EQ(nota2, nota);
    EXPECT_TRUE(sefaz.Pedidos().empty());
}

TEST_F(Operacoes, CancelamentoDeNotaEmErroQueSefazDizCancelada) {
    Recusada(32);
    // The row is in E, yet the query reports 101, a cancelled note. The operation adopts that
    // state, marking the row C without sending a cancellation event.
    sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 101});
    std::string canc, nota;
    auto r = Cancela(32, Justificativa15, canc, nota);
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "OK");
    EXPECT_EQ(Situacao(32), "C");
    EXPECT_EQ(nota, Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 32"));
    EXPECT_TRUE(sefaz.Pedidos("NFeRecepcaoEvento").empty());
}

TEST_F(Operacoes, CancelamentoQueABaseRecusaDepoisDaSefaz) {
    Autoriza(33);
    // The trigger rejects only updates that set the state to C, so other writes to the row pass
    // and the failure falls exactly on recording the cancellation.
    Exec("CREATE FUNCTION recusa_canc() RETURNS trigger AS $$ BEGIN IF NEW.gua_situacao = 'C' THEN "
         "RAISE EXCEPTION 'Cancelamento recusado pelo teste'; END IF; RETURN NEW; END; $$ LANGUAGE plpgsql");
    Exec("CREATE TRIGGER recusa_canc BEFORE UPDATE ON guarda FOR EACH ROW EXECUTE PROCEDURE recusa_canc()");
    SefazNormal();
    std::string canc, nota;
    auto r = Cancela(33, Justificativa15, canc, nota);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_NE(r->Controle().Msg.find("Cancelamento recusado pelo teste"), std::string::npos) << r->Controle().Msg;
    // Although Err is set, the answer still brings the event status and both XMLs: SEFAZ has
    // cancelled the note while the row stays at 1. A caller must not read Err as "not cancelled".
    EXPECT_EQ(r->Conteudo().Int, 135);
    EXPECT_NE(canc.find("procEventoNFe"), std::string::npos);
    EXPECT_FALSE(nota.empty());
    EXPECT_EQ(Situacao(33), "1");
    // One event and no more: the failed write did not lead to a second sending.
    EXPECT_EQ(sefaz.Pedidos("NFeRecepcaoEvento").size(), 1u);
}

TEST_F(Operacoes, CartaDeCorrecao) {
    const std::string texto = "Corrigir o endereco do destinatario";
    // Fourteen characters after trimming. Note 41 is not registered yet, so the length is checked
    // before the note is looked up.
    auto r = api.CartaCorrecao("001", CNPJ, "1", "001", 41, " Corrigir o end ", Now());
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Msg, "Texto da carta de correção de NF-e precisa ter no mínimo 15 caracteres!");

    Recusada(41);
    r = api.CartaCorrecao("001", CNPJ, "1", "001", 41, texto, Now());
    EXPECT_TRUE(r->Controle().Err);
    // Either refusal is accepted, because which one appears depends on whether the refused row
    // kept an access key.
    EXPECT_TRUE(r->Controle().Msg == "Nota não possui chave de acesso na guarda!" ||
                r->Controle().Msg == "Nota não está autorizada. Situação: E - Erro de Envio")
        << r->Controle().Msg;

    Autoriza(42);
    SefazNormal();
    // Set after SefazNormal, which would otherwise undo it.
    sefaz.Cenario("NFeRecepcaoEvento", {.cStat = 136});
    r = api.CartaCorrecao("001", CNPJ, "1", "001", 42, texto, Now());
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "OK");
    EXPECT_EQ(r->Conteudo().Int, 136);
    EXPECT_FALSE(r->Conteudo().Str.empty());
    // Counts the whole table, so it also shows that the two refused letters above stored no event.
    EXPECT_EQ(Inteiro("SELECT count(*) FROM evento"), 1);
    EXPECT_EQ(Texto("SELECT eve_ok FROM evento"), "T");
    EXPECT_EQ(Inteiro("SELECT eve_cstat FROM evento"), 136);
    // Str is the protocol number of the event, and the stored XML has to carry the same one.
    EXPECT_NE(Texto("SELECT eve_xml FROM evento").find("<nProt>" + r->Conteudo().Str + "</nProt>"), std::string::npos);
    ASSERT_TRUE(r->Conteudo().Livre);
    auto carta = TRetornoCartaCorrecaoHelper::fromJSON(r->Conteudo().Livre.get());
    EXPECT_EQ(carta->Status, 136);
    EXPECT_EQ(carta->NumeroProtocolo, r->Conteudo().Str);
    // The note XML is compared without carriage returns and line feeds; every other character must
    // match.
    auto semQuebras = [](std::string x) {
        std::erase_if(x, [](char c) { return c == '\r' || c == '\n'; });
        return x;
    };
    EXPECT_EQ(semQuebras(carta->XMLNota), semQuebras(Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 42")));
    EXPECT_FALSE(carta->XMLCartaCorrecao.empty());
}

TEST_F(Operacoes, InutilizacaoRecusaParametrosAntesDeConectar) {
    struct Caso {
        int inicial;
        const char* modelo;
        // Each case has one bad value and is otherwise valid: model "59" with start 1, then start
        // 0 with model "65". That way the message points to the check that fired.
        const char* msg;
    } casos[] = {{1, "59", "Modelo fiscal informado não é válido"}, {0, "65", "Número inicial informado não é válido"}};
    GetMiddleware().SetIni(nullptr); // no vault to reach: the checks come first
    for (const Caso& c : casos) {
        auto r = api.InutilizaSEFAZ(CNPJ, "Numeracao pulada", 1, c.inicial, 5, c.modelo, nullptr);
        EXPECT_TRUE(r->Controle().Err);
        EXPECT_EQ(r->Controle().Msg, c.msg);
    }
    EXPECT_TRUE(sefaz.Pedidos().empty());
}

TEST_F(Operacoes, InutilizacaoRecusada563GuardaORegistro) {
    // SEFAZ refuses with 563, and the operation answers an error with its own code, but still
    // stores the range 50 to 55. The answer carries an object in Livre as well.
    sefaz.Cenario("NFeInutilizacao", {.cStat = 563});
    auto r = api.InutilizaSEFAZ(CNPJ, "Numeracao pulada na loja", 1, 50, 55, "65", nullptr);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Cod, TEnumAPIResultCod::TEnumAPIResultCodNotaJaInutilizada);
    EXPECT_EQ(r->Conteudo().Int, 563);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM inutilizacao WHERE inu_numini = 50 AND inu_numfim = 55"), 1);
    ASSERT_TRUE(r->Conteudo().Livre);
    EXPECT_TRUE(r->Conteudo().Livre->is_object());
}

TEST_F(Operacoes, ConsultaNF) {
    // a cancelled row answered 101: the XML, nothing written
    Autoriza(51);
    SefazNormal();
    std::string canc, nota;
    ASSERT_FALSE(Cancela(51, Justificativa15, canc, nota)->Controle().Err);
    sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 101});
    // Read before the query; an unchanged value afterwards shows that the row was not updated.
    const int lock = Lock(51);
    int cStat = 0;
    std::string xml = api.ConsultaNF("001", "001", "1", 51, cStat, -1);
    EXPECT_EQ(cStat, 101);
    EXPECT_NE(xml.find("<NFe"), std::string::npos) << xml;
    EXPECT_EQ(Lock(51), lock);

    // a refused row answered 100: authorised with the protocol and the XML
    Recusada(52);
    // Cleared so that the status checked next comes from this call and not from the previous one.
    cStat = 0;
    xml = api.ConsultaNF("001", "001", "1", 52, cStat, -1);
    EXPECT_EQ(cStat, 100);
    EXPECT_EQ(Situacao(52), "1");
    EXPECT_FALSE(Texto("SELECT gua_protocolo FROM guarda WHERE gua_numnot = 52").empty());
    EXPECT_NE(xml.find("<protNFe"), std::string::npos);
    // The answer is the XML as stored after the update, now with its protocol.
    EXPECT_EQ(xml, Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 52"));

    // A note missing from the vault is reported in the returned text, so callers have to tell it
    // apart from an XML.
    EXPECT_EQ(api.ConsultaNF("001", "001", "1", 53, cStat, -1),
              "**ABORTE** Erro ao consultar nota: Nota não localizada na guarda!");
}

TEST_F(Operacoes, ConsultaXMLAutenticadoDeCFeSAT) {
    // The row is written through the DAO, with no SEFAZ call, because the test only needs a
    // finished CF-e SAT in the vault.
    auto g = TFabricaMiddlewareDAO::GetGuardaDAO(Transacao());
    TGuarda sat;
    sat.CNPJ = CNPJ;
    sat.SetCodfil("001");
    sat.SetNumecf("001");
    sat.SetCodser("1");
    sat.Numnot = 61;
    sat.ModeloFiscal = TEnumModeloDocumento::mdCFeSAT;
    sat.Situacao = TEnumSituacaoGuarda::sgEnviado;
    // The two texts differ on purpose: the query has to return the sale receipt and not this
    // field.
    sat.XMLSefaz = "<CFe/>";
    sat.SAT()->ReciboVenda = "<CFe>recibo</CFe>";
    ASSERT_EQ(g->GravaGuarda(&sat).Tipo, tfOk);
    std::string xml;
    EXPECT_EQ(api.ConsultaXMLAutenticado("001", "001", "1", 61, xml), "OK");
    EXPECT_EQ(xml, "<CFe>recibo</CFe>");
    EXPECT_EQ(api.ConsultaXMLAutenticado("001", "", "1", 61, xml), "**ABORTE** Erro: ECF não informado.");
    EXPECT_EQ(api.ConsultaXMLAutenticado("001", "001", "1", 62, xml),
              "**ABORTE** Erro: Nota não localizada na guarda!");
}

TEST_F(Operacoes, HoraSefazOnlineSemSefaz) {
    sefaz.Cenario("NFeStatusServico", {.Derruba = true});
    // A failure is answered with a zero date rather than an exception, so callers must check for 0
    // before using the time.
    EXPECT_EQ(api.HoraSefazOnline(CNPJ).Val, 0.0);
    const std::string log = LogAplicacao();
    const size_t p = log.find("Erro ao executar HoraSefazOnline: ");
    EXPECT_NE(p, std::string::npos);
    // First and last occurrence coincide, so the error was logged exactly once. The check before
    // it is needed because two failed searches would be equal too.
    EXPECT_EQ(p, log.rfind("Erro ao executar HoraSefazOnline: "));
}

TEST_F(Operacoes, InvocacaoPorNome) {
    RegistraNFeAPI();
    // The same interface is known by its identifier and by its name, and an unregistered name is
    // refused.
    EXPECT_TRUE(TRegistroInvocacao::Instancia().Registrada("{61423CE2-3F29-49B2-8308-44C3F106C945}"));
    EXPECT_TRUE(TRegistroInvocacao::Instancia().Registrada("INFeAPI"));
    EXPECT_FALSE(TRegistroInvocacao::Instancia().Registrada("IOutra"));

    // The keys must be spelled as the operation reads them: the note number is "pNomNot" here but
    // "pNumnot" in ConsultaNF below.
    TJSONValue p = {{"pCodfil", "001"},
                    {"pCnpj", CNPJ},
                    {"pNumecf", "001"},
                    {"pCodser", "1"},
                    {"pNomNot", 71},
                    {"pXML", Nota(71)},
                    {"pXMLTransacao", ""},
                    {"pMensageriaDFe", 0},
                    {"pPathSalvarMensageriaDFe", ""},
                    {"pCanhotoNFe", ""},
                    {"pEmailPara", ""},
                    {"pImpressaoAutomatica", true},
                    {"pPermiteNFeOffLine", false},
                    {"pImpressora", ""}};
    TJSONValue r = InvocaNFeAPI(IdentidadeINFeAPI, "AutenticaSEFAZ", p);
    ASSERT_TRUE(r.contains("result")) << r.dump();
    // The default is true, so an answer lacking "err" fails the check instead of passing as a
    // success.
    EXPECT_EQ(r["result"]["controle"].value("err", true), false) << r.dump();
    EXPECT_EQ(Situacao(71), "1");

    r = InvocaNFeAPI("INFeAPI", "ConsultaNF",
                     {{"pCodfil", "001"}, {"pNumecf", "001"}, {"pCodser", "1"}, {"pNumnot", 71}, {"pTimeOut", -1}});
    // The status that ConsultaNF hands back by reference appears as its own key beside "result".
    EXPECT_EQ(r.value("pcStat", 0), 100) << r.dump();
    EXPECT_NE(r.value("result", "").find("<protNFe"), std::string::npos);

    // One case per kind of bad call: unknown operation, missing parameter, number where a text is
    // due, and text where an integer is due. The answer then holds "erro" with the message.
    struct Caso {
        const char* operacao;
        TJSONValue parametros;
        const char* erro;
    } casos[] = {
        {"Inexistente", TJSONValue::object(), "Operação desconhecida em INFeAPI: Inexistente."},
        {"HoraSefazOnline", TJSONValue::object(), "Parâmetro não informado: pCNPJ."},
        {"HoraSefazOnline", {{"pCNPJ", 11}}, "Parâmetro pCNPJ deve ser um texto."},
        {"ConsultaNF",
         {{"pCodfil", "001"}, {"pNumecf", "001"}, {"pCodser", "1"}, {"pNumnot", "71"}, {"pTimeOut", -1}},
         "Parâmetro pNumnot deve ser um inteiro de 32 bits."},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(InvocaNFeAPI("INFeAPI", c.operacao, c.parametros).value("erro", ""), c.erro) << c.operacao;
    // The parameters are empty too, yet the message is about the interface, so that is checked
    // first.
    EXPECT_EQ(InvocaNFeAPI("IOutra", "ConsultaNF", TJSONValue::object()).value("erro", ""),
              "Interface não registrada: IOutra.");
}

TEST_F(Operacoes, SefazOnline) {
    auto r = api.SefazOnline(CNPJ, 0, "65");
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_TRUE(r->Conteudo().Bool);
    EXPECT_NE(r->Conteudo().Str.find("<cStat>107</cStat>"), std::string::npos);
    // SEFAZ does answer here, but with 108 instead of 107, and that counts as off line just the
    // same.
    sefaz.Cenario("NFeStatusServico", {.cStat = 108});
    r = api.SefazOnline(CNPJ, 0, "65");
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Msg, "SEFAZ está offline.");
    EXPECT_FALSE(r->Conteudo().Bool);
}

TEST_F(Operacoes, JanelaSVCPoeANFeEmContingencia) {
    // The three settings open a window of 24 hours starting now, so the note issued next falls
    // inside it.
    empresa->WebService->UtilizarSVCNFe = true;
    empresa->WebService->UtilizarSVCNFeHoras = 24;
    empresa->WebService->DataInicioSVCNFe = Now();
    // Model 55, since the window set above concerns the NF-e and not the NFC-e.
    auto r = Autentica(81, Nota(81, "55"));
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(Situacao(81), "1");
    const std::string xml = Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 81");
    // Only rules out normal emission, leaving open which contingency type was used. A failure
    // prints just the first 600 characters of the XML.
    EXPECT_EQ(xml.find("<tpEmis>1</tpEmis>"), std::string::npos) << xml.substr(0, 600);
    EXPECT_NE(xml.find("<xJust>Sem comunicação com SEFAZ.</xJust>"), std::string::npos);
    EXPECT_FALSE(Texto("SELECT gua_datcont FROM guarda WHERE gua_numnot = 81").empty());
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.AutenticaSEFAZ - Força Contingência de NF-e [001-001-1-81]"),
              std::string::npos);
}
