// The NF-e cancellation through the middleware of the branch and of the head office, both loopback
// servers answering from a script, and the reading of the cancellation event from an answer.

#include "fiscal/edocs/exchange/KVUCancelaNFE.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/TestHttpServer.h"
#include "shared/json/KVUJSON.h"
#include "signing/SigningSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using korvel::test::TestHttpServer;

const std::string Cnpj = "12345678000190";
const std::string Just = "Cancelamento por erro de digitação";
// Loaded once, when the program starts. The tests that send it expect protocol 135240000000099 and
// the time 10:15:42 on 5 March 2024, so the data file and those expectations have to change
// together.
const std::string Evento =
    ReadFileBytes(KORVEL_SOURCE_DIR "/fiscal/edocs/exchange/tests/data/proc_evento_cancelamento.xml");

TestHttpServer::Answer Corpo(const std::string& corpo) {
    TestHttpServer::Answer a;
    a.Body = corpo;
    return a;
}

// The id given here is how a test tells which call ran last: it comes back in idFilial or
// idMatriz. The body ends in a line break, so the reader has to accept text after the JSON.
TestHttpServer::Answer Sessao(int id) {
    return Corpo("{\"result\":{\"SessaoID\":" + std::to_string(id) + "}}\r\n");
}

// An answer envelope; livre, when given, is a JSON object text.
std::string Resultado(bool err, const std::string& cod, const std::string& msg, int64_t cstat,
                      const std::string& livre = "") {
    TJSONValue r;
    // The two groups are assigned whole, so livre has to be added after conteudo; set earlier, it
    // would be overwritten. Without livre the key is absent, which is not the same answer as a
    // null.
    r["result"]["controle"] = {{"err", err}, {"cod", cod}, {"msg", msg}};
    r["result"]["conteudo"] = {{"int", cstat}};
    if (!livre.empty())
        r["result"]["conteudo"]["livre"] = TJSONValue::parse(livre);
    return r.dump();
}

// Building the object through the JSON library escapes the quotes and line breaks of the XML,
// which joining strings by hand would not.
std::string ComEvento(const std::string& xml) {
    TJSONValue livre;
    livre["XMLEVENTO"] = xml;
    return livre.dump();
}

// Every service call opens its session first.
void Responde(TestHttpServer& server, int sessao, const std::string& corpo) {
    // One service call uses up two queued answers, so a test that expects n calls at a server sees
    // 2n requests there, with the service calls at the odd indexes 1, 3 and 5.
    server.Then(Sessao(sessao));
    server.Then(Corpo(corpo));
}

// Gives each test its own pair of servers and fresh output variables. A test queues answers with
// Responde, runs Cancela or Falha, then looks at the outputs and at what each server received.
// Leaving the head office's queue empty and checking that it got no requests proves it was not
// called.
class CancelaMiddleware : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        // The reload has to follow setenv, since it is what makes the settings read the path just
        // placed in the environment. The same order holds for the middleware configuration below.
        TSigningSettings::Reload();
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable,
                 KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/fiscora.ini", 1);
        TConfiguracaoFiscora::Recarrega();
    }

    // Runs the cancellation with the head office at its server, or with none when semMatriz.
    void Cancela(bool semMatriz = false, const std::string& ipFilial = "127.0.0.1", const std::string& just = Just) {
        // The series goes in twice: "E" is what the cancellation request carries as SERIE, while
        // the number 1 is what the voiding request carries as Serie. The \"3\" arrives as
        // NUMEROECF. The last six arguments are outputs that land in the fixture's members.
        TCancelaNFE::CancelaMiddleware(ipFilial, std::to_string(filial.Port()), semMatriz ? "" : "127.0.0.1",
                                       semMatriz ? "" : std::to_string(matriz.Port()), "001", Cnpj, "3", "E", 1, 123,
                                       EncodeDateTime(2024, 3, 5, 10, 15, 0, 0), just, TEnumModeloDocumento::mdNFe,
                                       idFilial, idMatriz, protocolo, registro, cod, cstat);
    }
    TJSONValue Dados(const TestHttpServer& s, std::size_t i) const {
        // Index i counts session requests too, so 1 is the first service call and 3 the second. An
        // index past the requests received throws and fails the test instead of reading nothing.
        return TJSONValue::parse(s.Requests().at(i).Body)["Parametros"]["Dados"];
    }
    // The names come in the order the JSON holds them, so comparing the list checks the order of
    // the fields as well as that none is missing or added.
    static std::vector<std::string> Chaves(const TJSONValue& j) {
        std::vector<std::string> chaves;
        for (const auto& [k, v] : j.items())
            chaves.push_back(k);
        return chaves;
    }
    // Turns the expected exception into its text. A cancellation that succeeds is recorded as a
    // failure and gives an empty text, so the comparison at the caller fails too.
    std::string Falha(bool semMatriz = false, const std::string& ipFilial = "127.0.0.1",
                      const std::string& just = Just) {
        try {
            Cancela(semMatriz, ipFilial, just);
        } catch (const std::exception& e) {
            return e.what();
        }
        ADD_FAILURE() << "the cancellation succeeded";
        return {};
    }

    TestHttpServer filial, matriz;
    // The starting values are ones no answer here produces, such as "antigo", 9 and 99. They let a
    // test tell an output that was cleared from one that was left alone.
    int64_t idFilial = 0, idMatriz = 0;
    std::string protocolo = "antigo";
    TDateTime registro = TDateTime(9);
    TEnumAPIResultCod cod = TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido;
    int cstat = 99;
};

TEST_F(CancelaMiddleware, ABranchThatHoldsTheNoteCancelsItAndTheEventGivesProtocolAndTime) {
    // An empty code without the error flag is the plain success: one call, the event read, and cod
    // left undefined.
    Responde(filial, 41, Resultado(false, "", "OK", 135, ComEvento(Evento)));
    Cancela();
    EXPECT_EQ(protocolo, "135240000000099");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", registro), "05/03/2024 10:15:42");
    EXPECT_EQ(cstat, 135);
    EXPECT_EQ(cod, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido);
    EXPECT_EQ(idFilial, 41);
    EXPECT_EQ(matriz.Requests().size(), 0u);

    const auto recebidas = filial.Requests();
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_EQ(recebidas[1].Target, "/middleware/rest/TNFeAPI/CancelarNFeSefaz");
    const TJSONValue d = Dados(filial, 1);
    EXPECT_EQ(Chaves(d), (std::vector<std::string>{"FILIAL", "CNPJ", "SERIE", "NUMEROECF", "NUMERONOTA",
                                                   "JUSTIFICATIVA", "DATA"}));
    EXPECT_EQ(d["FILIAL"], "001");
    EXPECT_EQ(d["SERIE"], "E");
    EXPECT_EQ(d["NUMEROECF"], "3");
    EXPECT_EQ(d["NUMERONOTA"], 123);
    EXPECT_EQ(d["JUSTIFICATIVA"], Just);
    EXPECT_EQ(d["DATA"], "05/03/2024 10:15:00");
}

TEST_F(CancelaMiddleware, ANoteTheBranchLacksIsVoidedThereAndTheHeadOfficeIsNeverCalled) {
    // Code -1 from the cancellation leads to a voiding at the same server. Its code 4, already
    // voided, ends the work without an exception even though the error flag is set.
    Responde(filial, 41, Resultado(true, "-1", "Guarda não localizada", 0));
    Responde(filial, 42, Resultado(true, "4", "Numeração já inutilizada", 0));
    Cancela();
    EXPECT_EQ(cod, TEnumAPIResultCod::TEnumAPIResultCodNotaJaInutilizada);
    EXPECT_EQ(protocolo, "");
    EXPECT_EQ(registro.Val, 0);
    // Each call overwrites the session id, so 42 from the voiding replaces 41 from the
    // cancellation.
    EXPECT_EQ(idFilial, 42);
    EXPECT_EQ(matriz.Requests().size(), 0u);

    const auto recebidas = filial.Requests();
    ASSERT_EQ(recebidas.size(), 4u);
    EXPECT_EQ(recebidas[3].Target, "/middleware/rest/TNFeAPI/InutilizaSEFAZ");
    const TJSONValue d = Dados(filial, 3);
    EXPECT_EQ(Chaves(d), (std::vector<std::string>{"CNPJ", "Justificativa", "Serie", "NumeroInicial", "NumeroFinal",
                                                   "ModeloFiscal"}));
    // Voiding takes a range, and a single note is sent as one that starts and ends at 123. The
    // series is the numeric one, and the model mdNFe travels as the text "55".
    EXPECT_EQ(d["Serie"], 1);
    EXPECT_EQ(d["NumeroInicial"], 123);
    EXPECT_EQ(d["NumeroFinal"], 123);
    EXPECT_EQ(d["ModeloFiscal"], "55");
}

TEST_F(CancelaMiddleware, AnswersWithoutAnEventLeaveProtocolEmptyAndTimeZero) {
    // denied, not at the SEFAZ, already voided: no event to read, even when one is sent
    for (const char* codigo : {"1", "3", "4"}) {
        SCOPED_TRACE(codigo);
        // Both outputs are filled again on each turn; otherwise the second and third codes would
        // pass on what the first one cleared.
        protocolo = "antigo";
        registro = TDateTime(9);
        Responde(filial, 41, Resultado(false, codigo, "OK", 301, ComEvento(Evento)));
        Cancela();
        EXPECT_EQ(protocolo, "");
        EXPECT_EQ(registro.Val, 0);
        EXPECT_EQ(cstat, 301);
    }
    // Holds the result of the last code in the loop, 4.
    EXPECT_EQ(cod, TEnumAPIResultCod::TEnumAPIResultCodNotaJaInutilizada);
}

TEST_F(CancelaMiddleware, TheHeadOfficeCancelsOrVoidsWhatTheBranchCouldNot) {
    // Three steps in order: the branch lacks the note, the branch fails to void it, and the head
    // office is then asked to cancel. Its event fills the outputs just as the branch's would.
    Responde(filial, 41, Resultado(true, "-1", "Guarda não localizada", 0));
    Responde(filial, 42, Resultado(true, "6", "Rejeicao 999", 0));
    Responde(matriz, 51, Resultado(false, "", "OK", 135, ComEvento(Evento)));
    Cancela();
    EXPECT_EQ(protocolo, "135240000000099");
    EXPECT_EQ(cstat, 135);
    EXPECT_EQ(idMatriz, 51);

    Responde(filial, 43, Resultado(true, "-1", "Guarda não localizada", 0));
    Responde(filial, 44, Resultado(true, "6", "Rejeicao 999", 0));
    Responde(matriz, 52, Resultado(true, "-1", "Guarda não localizada", 0));
    Responde(matriz, 53, Resultado(false, "", "Inutilizada", 102));
    Cancela();
    EXPECT_EQ(cod, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido);
    EXPECT_EQ(protocolo, "");
    // The servers keep their requests across both runs: two from the first cancellation and four
    // from the second make six, so index 5 is the head office's voiding.
    ASSERT_EQ(matriz.Requests().size(), 6u);
    EXPECT_EQ(matriz.Requests()[5].Target, "/middleware/rest/TNFeAPI/InutilizaSEFAZ");
}

TEST_F(CancelaMiddleware, FailuresRaiseTheComposedTexts) {
    const std::string naoFilial =
        "- Nota não encontrada na base do Middleware da Filial.\r\n\r\n"
        "- Não foi possível inutilizar a numeração no Middleware da Filial: Rejeicao 999\r\n\r\n"
        "- Ocorreu um erro ao tentar cancelar pelo Middleware da Matriz: ";

    // Without a head office address the chain stops after the branch's failed voiding, and the
    // text tells the user where to configure one.
    Responde(filial, 41, Resultado(true, "-1", "Guarda não localizada", 0));
    Responde(filial, 42, Resultado(true, "6", "Rejeicao 999", 0));
    EXPECT_EQ(Falha(true), "A Nota não foi encontrada na base do Middleware da Filial.\r\n"
                           "Também não foi possível inutilizar a numeração (Motivo: Rejeicao 999)\r\n\r\n"
                           "Caso a nota tenha sido emitida pelo Middleware da Matriz, informe as configurações de IP e "
                           "Porta no menu Configurações do Korvel Lojane Web e tente novamente.");
    EXPECT_EQ(matriz.Requests().size(), 0u);

    Responde(filial, 41, Resultado(true, "-1", "Guarda não localizada", 0));
    Responde(filial, 42, Resultado(true, "6", "Rejeicao 999", 0));
    // An error with an empty code is not "note not found", so the head office is not asked to void
    // and its message closes the text. One queued call is enough here.
    Responde(matriz, 51, Resultado(true, "", "Sefaz fora do ar", 0));
    EXPECT_EQ(Falha(), naoFilial + "Sefaz fora do ar");

    Responde(filial, 41, Resultado(true, "-1", "Guarda não localizada", 0));
    Responde(filial, 42, Resultado(true, "6", "Rejeicao 999", 0));
    Responde(matriz, 51, Resultado(true, "-1", "Guarda não localizada", 0));
    Responde(matriz, 52, Resultado(true, "6", "Rejeicao 888", 0));
    EXPECT_EQ(Falha(), naoFilial + "Guarda não localizada\r\n\r\n"
                                   "- Não foi possível inutilizar a numeração no Middleware da Matriz: Rejeicao 888");

    // Code 6 on the cancellation itself raises at once, with no voiding tried. The status 218 is
    // still handed out, so cstat is set before the exception leaves.
    Responde(filial, 41, Resultado(true, "6", "Rejeicao 218", 218));
    EXPECT_EQ(Falha(), "Erro ao cancelar nota no Middleware da Filial: Rejeicao 218");
    EXPECT_EQ(cstat, 218);

    Responde(filial, 41, "<html>aceito</html>");
    EXPECT_EQ(Falha(), "Erro ao cancelar nota no Middleware da Filial: Retorno não é um JSON válido. "
                       "[TClientWS.TrataRetorno].");
}

TEST_F(CancelaMiddleware, JustificationAndBranchAddressAreCheckedBeforeAnyRequest) {
    // The length is taken after trimming: "curta demais" has 12 characters, although the argument
    // with its spaces has 16. The outputs have already been reset by then, cstat to -1 and
    // protocolo to empty.
    EXPECT_EQ(Falha(false, "127.0.0.1", "  curta demais  "),
              "Justificativa do cancelamento precisa ter no mínimo 15 caracteres!");
    EXPECT_EQ(cstat, -1);
    EXPECT_EQ(protocolo, "");
    EXPECT_EQ(Falha(false, " "), "IP e Porta do Middleware da Filial não informados [KVConfig >> Outros >> Filiais "
                                 ">> Middleware].");
    EXPECT_EQ(filial.Requests().size(), 0u);
}

TEST(ProtocoloEvento, TheEventIsReadFromItsGroupsAndEachMissingGroupHasItsText) {
    std::string protocolo = "antigo";
    TDateTime registro = TDateTime(9);
    const auto le = [&](const std::string& livre) {
        TCancelaNFE::GetProtocolo_DataEvento("{\"result\":{\"conteudo\":{\"livre\":" + livre + "}}}", protocolo,
                                             registro);
    };
    // A blank event and a missing one are both accepted quietly and leave the outputs as they
    // were. Clearing them, as the tests above see, is therefore done by the cancellation and not
    // by this reader.
    le(ComEvento("   "));
    le("{}");
    EXPECT_EQ(protocolo, "antigo");
    EXPECT_EQ(registro.Val, 9);
    le(ComEvento(Evento));
    EXPECT_EQ(protocolo, "135240000000099");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", registro), "2024-03-05 10:15:42");

    // Each XML stops one group deeper than the one before, so each reaches the next check. The
    // last row has a null livre, which counts as an unreadable answer, unlike the empty object
    // accepted above.
    const struct {
        std::string livre;
        const char* mensagem;
    } falhas[] = {
        {ComEvento("<evento><retEvento/></evento>"), "Tag \"procEventoNFe\" não encontrada no XML do Cancelamento."},
        {ComEvento("<procEventoNFe><evento><infEvento/></evento></procEventoNFe>"),
         "Tag \"retEvento\" não encontrada no XML do Cancelamento."},
        {ComEvento("<procEventoNFe><retEvento><cStat>135</cStat></retEvento></procEventoNFe>"),
         "Tag \"infEvento\" não encontrada no XML do Cancelamento."},
        {"null", "Erro na leitura do Retorno!"},
    };
    for (const auto& f : falhas) {
        try {
            le(f.livre);
            ADD_FAILURE() << f.livre;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), f.mensagem);
        }
    }
    // Empty text, text that is not JSON and JSON without conteudo all end in the same message.
    for (const char* texto : {"", "não é JSON", "{\"result\":{}}"}) {
        try {
            TCancelaNFE::GetProtocolo_DataEvento(texto, protocolo, registro);
            ADD_FAILURE() << texto;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Erro na leitura do Retorno!");
        }
    }
}

} // namespace
