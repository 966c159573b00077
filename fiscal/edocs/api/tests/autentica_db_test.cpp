#include "fiscal/edocs/api/tests/NFeAPITeste.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace nfeapiteste;
using korvel::test::TSefazCenario;

namespace {

const std::string Chave = "35240311222333000181550010000012341202403150";

// The search may match only at position 0. An empty prefix matches any text, which is how a msg of
// just "*" accepts whatever message comes.
bool Comeca(const std::string& s, const std::string& p) {
    return s.rfind(p, 0) == 0;
}

class Autorizacao : public TNFeAPI {};

} // namespace

// Each row works on a note number of its own; the envelope, the vault row and its SEFAZ answers are checked.
TEST_F(Autorizacao, CenariosDeAutorizacao) {
    // prepara and confere may be null and are then skipped; chama is called unconditionally and
    // must be set.
    struct Linha {
        const char* caso;
        int numero;
        std::function<void(Autorizacao&, int)> prepara; // the stand-in and earlier calls
        std::function<std::unique_ptr<TAPIResult>(Autorizacao&, int)> chama;
        bool err;
        std::string msg; // the whole text, or its start when it ends with "*"
        std::string situacao;
        // Counts the answers of the whole row, those caused by prepara included: the case that
        // sends once with 999 and again with 204 expects 2.
        int retornos;
        std::function<void(Autorizacao&, int, const TAPIResult&)> confere;
    };
    // Sends an NFC-e with normal emission through messaging 0, with no leave to go off line.
    auto padrao = [](Autorizacao& t, int n) { return t.Autentica(n, Nota(n)); };
    const std::string prefixo = "TNFeAPIImpl.AutenticaSEFAZ - Erro ao processar autenticação da nota: ";
    std::vector<Linha> linhas{
        {"NFC-e nova autorizada", 11, nullptr, padrao, false, "", "1", 1,
         [](Autorizacao& t, int, const TAPIResult& r) {
             EXPECT_NE(r.ConteudoAtual()->Str.find("<nfeProc"), std::string::npos);
             EXPECT_EQ(r.ConteudoAtual()->Int, 100);
             EXPECT_NE(LojaTeste::LogAplicacao().find("Registrando e-mail [001-001-1-11]"), std::string::npos)
                 << "dest/email is set";
             EXPECT_EQ(t.Texto("SELECT gua_modfis FROM guarda WHERE gua_numnot = 11"), "65");
         }},
        {"o mesmo XML de novo responde o guardado e nada grava", 12,
         [](Autorizacao& t, int n) { ASSERT_FALSE(t.Autentica(n, Nota(n))->Controle().Err); },
         [](Autorizacao& t, int n) {
             // An unchanged gua_lock is the sign that the repeated call did not write to the row.
             const int lock = t.Lock(n);
             auto r = t.Autentica(n, Nota(n));
             EXPECT_EQ(t.Lock(n), lock);
             EXPECT_EQ(r->Conteudo().Str, t.Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = " + N(n)));
             return r;
         },
         false, "", "1", 1, nullptr},
        {"o mesmo número com outro total é recusado", 13,
         [](Autorizacao& t, int n) { ASSERT_FALSE(t.Autentica(n, Nota(n))->Controle().Err); },
         [](Autorizacao& t, int n) {
             std::string xml = Nota(n);
             // Puts a digit 1 in front of the total, so a value such as 50.00 would become 150.00
             // while the number stays the same.
             xml.replace(xml.find("<vNF>"), 5, "<vNF>1");
             return t.Autentica(n, xml);
         },
         true,
         prefixo + "Já existe uma venda enviada à Sefaz com essa numeração.[Filial: 001 / ECF: 001 / Série: 1 / "
                   "Número: 13]",
         "1", 1, nullptr},
        {"o mesmo número com outra ordem de itens é recusado", 14,
         [](Autorizacao& t, int n) { ASSERT_FALSE(t.Autentica(n, Nota(n))->Controle().Err); },
         [](Autorizacao& t, int n) {
             std::string xml = Nota(n);
             const size_t a = xml.find("<det nItem=\"1\">"), b = xml.find("<det nItem=\"2\">"),
                          c = xml.find("<det nItem=\"3\">");
             const std::string d1 = xml.substr(a, b - a), d2 = xml.substr(b, c - b);
             // Swaps the first two items whole, each with its own nItem, so the order becomes 2,
             // 1, 3 and no item's content changes. The third item begins at c and is not touched.
             xml.replace(a, c - a, d2 + d1);
             return t.Autentica(n, xml);
         },
         true, prefixo + "Já existe uma venda enviada à Sefaz com essa numeração.*", "1", 1, nullptr},
        {"pNumNot 123 com a nota 1234", 123, nullptr, [](Autorizacao& t, int n) { return t.Autentica(n, Nota(1234)); },
         true, "**ABORTE** Tag <nNF> do XML não confere com número da nota informado [001-001-1-123]", "", 0,
         [](Autorizacao& t, int, const TAPIResult&) { EXPECT_EQ(t.Linhas(1234), 0); }},
        {"<mod>65</mod> e <mod>55</mod> fazem uma NFC-e", 15, nullptr,
         [](Autorizacao& t, int n) { return t.Autentica(n, Nota(n, "65") + "<!--<mod>55</mod>-->"); }, false, "", "1",
         1,
         [](Autorizacao& t, int n, const TAPIResult&) {
             // The 55 sits in an XML comment after the note, so the model kept has to come from
             // the real tag.
             EXPECT_EQ(t.Texto("SELECT gua_modfis FROM guarda WHERE gua_numnot = " + N(n)), "65");
         }},
        {"XML que não carrega fica em V, e a segunda vez nada grava", 16,
         [](Autorizacao& t, int n) { t.Autentica(n, "<NFe><mod>65</mod><nNF>" + N(n) + "</nNF></NFe>"); },
         [](Autorizacao& t, int n) {
             // Read after prepara has already sent the same broken XML, so any write by the second
             // call would show in the lock or as a second row.
             const int lock = t.Lock(n);
             auto r = t.Autentica(n, "<NFe><mod>65</mod><nNF>" + N(n) + "</nNF></NFe>");
             EXPECT_EQ(t.Lock(n), lock);
             EXPECT_EQ(t.Linhas(n), 1);
             return r;
         },
         true, "**ABORTE** XML INVALIDO [001-001-1-16]", "V", 0, nullptr},
        {"NFC-e normal com SEFAZ fora do ar é consultada e fica em E", 17,
         [](Autorizacao& t, int) {
             // The send gets no answer and the query gives 217, so nothing shows the note as
             // authorised. No answer to the send exists to be kept, hence 0 rows in guardaretorno.
             t.sefaz.Cenario("NFeAutorizacao", {.Derruba = true});
             t.sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 217});
         },
         padrao, true, "ERRO ENVIO SEFAZ:0-*", "E", 0,
         [](Autorizacao& t, int, const TAPIResult&) {
             // SefazNormal emptied the request list before this row, so the count covers this note
             // alone.
             EXPECT_EQ(t.sefaz.Pedidos("NFeConsultaProtocolo").size(), 1u);
             EXPECT_NE(LojaTeste::LogAplicacao().find("Retorno ConsultaNF [001-001-1-17]: "), std::string::npos);
         }},
        {"com pPermiteNFeOffLine e cStat 999 fica em I sem erro", 18,
         [](Autorizacao& t, int) { t.sefaz.Cenario("NFeAutorizacao", {.cStat = 999}); },
         [](Autorizacao& t, int n) { return t.Autentica(n, Nota(n), 0, true); }, false, "*", "I", 1, nullptr},
        {"NFC-e em contingência com SEFAZ fora do ar", 19,
         [](Autorizacao& t, int) {
             // The same failures as in the case of note 17. Only the emission form 9 differs, and
             // it turns the error and E into a success left in I.
             t.sefaz.Cenario("NFeAutorizacao", {.Derruba = true});
             t.sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 217});
         },
         [](Autorizacao& t, int n) { return t.Autentica(n, Nota(n, "65", 9)); }, false,
         "Nota em contingência gravada para envio futuro", "I", 0,
         [](Autorizacao&, int, const TAPIResult& r) { EXPECT_EQ(r.ConteudoAtual()->Str, "OK"); }},
        {"registro em I reenviado com 204 e achado autorizado", 20,
         [](Autorizacao& t, int n) {
             t.sefaz.Cenario("NFeAutorizacao", {.cStat = 999});
             // An ASSERT inside the lambda leaves only the lambda; the table loop still goes on to
             // make the row's call.
             ASSERT_EQ(t.Autentica(n, Nota(n), 0, true)->Controle().Err, false);
             ASSERT_EQ(t.Situacao(n), "I");
             // Only the send is changed. The query keeps the usual answer set by SefazNormal, and
             // that lets the duplicate be found authorised.
             t.sefaz.Cenario("NFeAutorizacao", {.cStat = 204, .xMotivo = "Rejeicao: Duplicidade de NF-e"});
         },
         padrao, false, "", "1", 2,
         [](Autorizacao& t, int n, const TAPIResult& r) {
             // The number returned is still that of the send, 204, although the note ends
             // authorised and its XML carries the protocol.
             EXPECT_EQ(r.ConteudoAtual()->Int, 204);
             EXPECT_NE(r.ConteudoAtual()->Str.find("<protNFe"), std::string::npos);
             EXPECT_NE(t.Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = " + N(n)).find("<protNFe"),
                       std::string::npos);
         }},
        {"uso denegado (302) fica em D com o motivo", 27,
         [](Autorizacao& t, int) {
             t.sefaz.Cenario("NFeAutorizacao",
                             {.cStat = 302, .xMotivo = "Uso Denegado: Irregularidade fiscal do destinatario"});
         },
         padrao, true,
         "**ABORTE** A nota foi denegada na SEFAZ. Motivo: 302 - Uso Denegado: Irregularidade fiscal do "
         "destinatario [IdNFe=*",
         "D", 1,
         [](Autorizacao& t, int n, const TAPIResult& r) {
             EXPECT_EQ(r.ControleAtual()->Cod, TEnumAPIResultCod::TEnumAPIResultCodNotaDenegada);
             EXPECT_EQ(r.ConteudoAtual()->Int, 302);
             // The reason must be kept in the vault word for word as the caller received it.
             EXPECT_EQ(t.Texto("SELECT gua_msg FROM guarda WHERE gua_numnot = " + N(n)), r.ControleAtual()->Msg);
         }},
        {"108 não grava retorno", 21,
         [](Autorizacao& t, int) {
             // Here SEFAZ does answer, unlike a dropped connection, yet the expected count of kept
             // answers is still 0.
             t.sefaz.Cenario("NFeAutorizacao", {.cStat = 108});
             t.sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 217});
         },
         padrao, true, "ERRO ENVIO SEFAZ:108-*", "E", 0, nullptr},
        {"109 não grava retorno", 22,
         [](Autorizacao& t, int) {
             t.sefaz.Cenario("NFeAutorizacao", {.cStat = 109});
             t.sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 217});
         },
         padrao, true, "ERRO ENVIO SEFAZ:109-*", "E", 0, nullptr},
        {"emissor externo", 23, nullptr,
         [](Autorizacao& t, int n) { return t.Autentica(n, Assinada(Nota(n, "55")), 1); }, false,
         "Nota em contingência gravada para envio futuro", "1", 0,
         [](Autorizacao& t, int, const TAPIResult& r) {
             EXPECT_EQ(r.ConteudoAtual()->Str, "OK");
             // The searched text includes the note number, so e-mail lines logged by other rows
             // cannot match.
             EXPECT_EQ(LojaTeste::LogAplicacao().find("Registrando e-mail [001-001-1-23]"), std::string::npos);
             EXPECT_TRUE(t.sefaz.Pedidos().empty());
         }},
        {"mensageria 2", 24, nullptr, [](Autorizacao& t, int n) { return t.Autentica(n, Nota(n), 2); }, true,
         prefixo + "Mensageria para Documento Fiscal Eletrônico inválida.", "", 0, nullptr},
        {"recusa RV-00001 do banco responde o XML guardado", 25,
         [](Autorizacao& t, int) {
             // Holds the answer back for 1.5 seconds, under the 10 second limit set in SetUp, so
             // that the other thread can change the row while the send is still waiting.
             t.sefaz.Cenario("NFeAutorizacao", {.cStat = 539, .xMotivo = "Rejeicao: Duplicidade", .DelayMs = 1500});
         },
         [](Autorizacao& t, int n) {
             std::atomic<bool> feito{false};
             std::thread outro([&] {
                 auto con = t.Conecta();
                 // Up to 200 tries with 10 ms pauses span at least 2 seconds, longer than the
                 // delayed answer. Until the row of the note is visible to this connection, the
                 // update affects 0 rows and is tried again.
                 for (int i = 0; i < 200 && !feito; ++i) {
                     TDbQuery q(con->Conn());
                     // Makes the note look authorised by someone else, with a text that no real
                     // answer would hold, so the final check can tell whose XML was returned.
                     q.SQL().Add("UPDATE guarda SET gua_situacao = '1', gua_xml = 'autorizada' WHERE gua_numnot = " +
                                 N(n));
                     q.ExecSQL();
                     if (q.RowsAffected() > 0)
                         break;
                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 }
             });
             auto r = t.Autentica(n, Nota(n));
             // Ends the loop early if it is still trying. The join must follow before the lambda
             // returns, because the thread uses its local variables by reference.
             feito = true;
             outro.join();
             return r;
         },
         false, "OK", "1", 1,
         [](Autorizacao&, int, const TAPIResult& r) { EXPECT_EQ(r.ConteudoAtual()->Str, "autorizada"); }},
        {"NF-e de CNPJ sem configuração", 26, nullptr,
         [](Autorizacao& t, int n) { return t.Autentica(n, Nota(n, "55"), 0, false, "99888777000166"); }, true,
         prefixo + "Configuração não encontrada para o CNPJ [Korvel Middleware].", "", 0, nullptr},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(l.caso);
        // Comes before prepara, so that scenarios of the previous row do not leak in and those of
        // this row are not wiped.
        SefazNormal();
        if (l.prepara)
            l.prepara(*this, l.numero);
        auto r = l.chama(*this, l.numero);
        // Stops the whole table, since the checks below dereference the result.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Controle().Err, l.err) << r->Controle().Msg;
        // With "ERRO ENVIO SEFAZ:0-*" the first 19 characters are compared and the rest is free.
        // An empty msg goes through neither branch, so the message is then not checked at all.
        if (!l.msg.empty() && l.msg.back() == '*') {
            EXPECT_TRUE(Comeca(r->Controle().Msg, l.msg.substr(0, l.msg.size() - 1))) << r->Controle().Msg;
        } else if (!l.msg.empty()) {
            EXPECT_EQ(r->Controle().Msg, l.msg);
        }
        EXPECT_EQ(Situacao(l.numero), l.situacao);
        EXPECT_EQ(Retornos(l.numero), l.retornos);
        if (l.confere)
            l.confere(*this, l.numero, *r);
    }
}
