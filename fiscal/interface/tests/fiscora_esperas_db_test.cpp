// A server that takes the connection and then never answers (or closes after the start-up packet) must not
// hold the checkout program: every connecting export answers its failure text within the connect time-out
// of the settings file, and a process with a worker still waiting on its query exits at once.

#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/rtl/Encoding.h"
#include "platform/testsupport/LoopbackServer.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/SharedLibrary.h"
#include "platform/testsupport/StoppedProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace korvel::test;
using namespace std::chrono_literals;

// Every export of the table whose arguments are texts (and a buffer), called with up to 15 of them.
using Texto = const char*;
using Export6 = Texto(Texto, Texto, Texto, Texto, Texto, Texto);
using Export7 = Texto(Texto, Texto, Texto, Texto, Texto, Texto, Texto);
using Export8 = Texto(Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto);
using Export9 = Texto(Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto);
using Export10 = Texto(Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto);
using Export12 = Texto(Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, char*);
using Export15 = Texto(Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto, Texto,
                       Texto);

// Accepts and stays silent until the test ends.
void Mudo(LoopbackConnection& c) {
    c.WaitForStop();
}

// Reads the start-up packet (its length first) and hangs up.
void FechaAposPartida(LoopbackConnection& c) {
    // The first four bytes are the packet's length, highest byte first.
    std::string tamanho;
    if (c.ReadBytes(tamanho, 4, 5000)) {
        // Read as unsigned bytes, since a plain char of 128 or more could become negative and
        // spoil the sum.
        const auto* b = reinterpret_cast<const unsigned char*>(tamanho.data());
        const size_t n = (size_t{b[0]} << 24) | (size_t{b[1]} << 16) | (size_t{b[2]} << 8) | b[3];
        std::string resto;
        // The length counts its own four bytes, so a packet of 41 has 37 left to read. A length of
        // 4 or less, or of 10000 and more, reads nothing further, and the connection closes when
        // the function returns.
        c.ReadBytes(resto, n > 4 && n < 10000 ? n - 4 : 0, 5000);
    }
}

// The tests pass the address of a loopback server that does not answer, or of the test database,
// to the exports and measure the time they take. Casos holds one ready call per connecting export,
// so that one loop can treat them alike. The library is loaded anew for each test, because it
// reads its settings at the first export.
class EsperasFiscora : public ::testing::Test {
protected:
    void SetUp() override {
        UseDevelopmentSigningSettings();
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        const std::string ini = Tmp.File("fiscora.ini");
        // The connect time-out is one second here, which the upper bounds in the tests build on.
        // The unnamed stream closes at the end of the statement, so the file is complete before it
        // is used.
        std::ofstream(ini) << "[BancoDados]\nTempoConexao=1\n";
        ::setenv("KORVEL_FISCORA_SETTINGS", ini.c_str(), 1);
        // These input files are readable, so that the exports that take one get past it and fail
        // at the connection, which is the failure under test.
        std::ofstream(Tmp.File("consulta.sql")) << "SELECT 1 AS X FROM DUAL;\r\n";
        std::ofstream(Tmp.File("itens.txt")) << "001;1;1\r\n";
        std::ofstream(Tmp.File("mpbem.txt")) << "1\r\n";
        Lib = std::make_unique<SharedLibrary>("fiscora");
    }
    void TearDown() override {
        // The library is released before the settings variable and the folder go.
        Lib.reset();
        ::unsetenv("KORVEL_FISCORA_SETTINGS");
        ::unsetenv("TMPDIR");
    }

    // Export is compared by name to pick the expected answer; Chama needs only the server's
    // address, as all other arguments are already bound.
    struct TCaso {
        const char* Export;
        std::function<std::string(const char* servidor)> Chama;
    };

    // F must be the export's exact signature; nothing here checks the two against each other.
    template <class F> F* Get(const char* nome) { return Lib->Get<F>(nome); }

    // The calls capture their paths by value, so they outlive this function, but they also hold
    // the fixture's pointer and must not be used after the test.
    std::vector<TCaso> Casos() {
        const std::string sql = Tmp.File("consulta.sql"), resposta = Tmp.File("resposta.xml");
        const std::string itens = Tmp.File("itens.txt"), pasta = Tmp.Path().string() + "/";
        // Static, so that the address given to FechamentoCaixaOnline is still valid when the call
        // runs, after Casos has returned.
        static char buffer[8];
        // Copies the export's answer into a string at once, before a later call could touch the
        // library's buffer.
        auto s = [](const std::string& t) { return t; };
        // The five connection arguments in the order the exports share. Name, role and password
        // have no effect on the loopback servers, since neither answers the start-up packet.
        auto db = [](const char* srv) { return std::array<Texto, 5>{srv, "korvel", "PG", "KORVEL", "Senha1"}; };
        std::vector<TCaso> casos = {
            {"TestaConexao",
             [=, this](Texto v) {
                 auto d = db(v);
                 return s(Get<Export6>("TestaConexao")(d[0], d[1], d[2], d[3], d[4], "T"));
             }},
            {"ConsultarNoBanco",
             [=, this](Texto v) {
                 auto d = db(v);
                 return s(Get<Export8>("ConsultarNoBanco")(d[0], d[1], d[2], d[3], d[4], sql.c_str(), resposta.c_str(),
                                                           "F"));
             }},
            {"ExecutarNoBanco",
             [=, this](Texto v) {
                 auto d = db(v);
                 return s(Get<Export8>("ExecutarNoBanco")(d[0], d[1], d[2], d[3], d[4], "S", sql.c_str(), "F"));
             }},
            {"ConsultarNoBancoAssinc",
             [=, this](Texto v) {
                 auto d = db(v);
                 return s(Get<Export8>("ConsultarNoBancoAssinc")(d[0], d[1], d[2], d[3], d[4], sql.c_str(),
                                                                 resposta.c_str(), "F"));
             }},
            {"ImprimeDAV",
             [=, this](Texto v) {
                 auto d = db(v);
                 return s(Get<Export10>("ImprimeDAV")(d[0], d[1], d[2], d[3], d[4], pasta.c_str(), "dav.txt", "001",
                                                      "O", "1"));
             }},
            {"MesclarOrc",
             [=, this](Texto v) {
                 auto d = db(v);
                 return s(Get<Export6>("MesclarOrc")(d[0], d[1], d[2], d[3], d[4], itens.c_str()));
             }},
            {"GeraProximoNumeroSequencial",
             [=, this](Texto v) {
                 auto d = db(v);
                 return s(
                     Get<Export9>("GeraProximoNumeroSequencial")(d[0], d[1], d[2], d[3], d[4], "001", "SAV", "1", "1"));
             }},
            {"AberturaCaixaOnline",
             [=, this](Texto v) {
                 auto d = db(v);
                 return s(
                     Get<Export10>("AberturaCaixaOnline")(d[0], d[1], d[2], d[3], d[4], "F", "001", "1", "001", "1"));
             }},
            {"FechamentoCaixaOnline",
             [=, this](Texto v) {
                 auto d = db(v);
                 return s(Get<Export12>("FechamentoCaixaOnline")(d[0], d[1], d[2], d[3], d[4], "F", "001", "1", "001",
                                                                 "1", "01/02/2024", buffer));
             }},
            {"GeraTXT_Parametros_Configuracao",
             [=, this](Texto v) {
                 auto d = db(v);
                 return s(Get<Export8>("GeraTXT_Parametros_Configuracao")(d[0], d[1], d[2], d[3], d[4], pasta.c_str(),
                                                                          "param.txt", "001"));
             }},
            {"GeraXML_BlocoX_Estoque",
             [=, this](Texto v) {
                 auto d = db(v);
                 const std::string saida = pasta + "estoque.xml";
                 return s(Get<Export15>("GeraXML_BlocoX_Estoque")(d[0], d[1], d[2], d[3], d[4], saida.c_str(),
                                                                  "11222333000181", "1", "1", "Korvel", "PAF", "1", "1",
                                                                  "001", "01/02/2024"));
             }},
            {"CarregaMPBem",
             [=, this](Texto v) {
                 auto d = db(v);
                 const std::string mpbem = Tmp.File("mpbem.txt");
                 // This export takes its files first and the connection after them, unlike the
                 // others.
                 return s(Get<Export7>("CarregaMPBem")(mpbem.c_str(), pasta.c_str(), d[0], d[1], d[2], d[3], d[4]));
             }},
        };
        return casos;
    }

    TempFolder Tmp;
    std::unique_ptr<SharedLibrary> Lib;
};

TEST_F(EsperasFiscora, ConnectingExportsAnswerTheirFailureWithinTheConnectTimeOut) {
    // Both behaviours must end in the same answers: a server that stays silent is cut off by the
    // time-out, and one that hangs up is noticed on the closed connection.
    for (auto* comportamento : {&Mudo, &FechaAposPartida}) {
        LoopbackServer servidor(comportamento);
        const std::string endereco = "127.0.0.1:" + std::to_string(servidor.Port());
        for (const TCaso& c : Casos()) {
            SCOPED_TRACE(std::string(c.Export) + (comportamento == &Mudo ? " (silent)" : " (closes)"));
            const auto inicio = std::chrono::steady_clock::now();
            const std::string r = Win1252ToUtf8(c.Chama(endereco.c_str()));
            // The asynchronous export cannot answer the connection's failure, because it returns
            // before its worker has one. Its empty answer means only that the work was taken on,
            // and the failure is read from the answer file.
            if (std::string(c.Export) == "ConsultarNoBancoAssinc") {
                // answers at once; its worker leaves the failure as the answer file within the time-out
                EXPECT_LT(std::chrono::steady_clock::now() - inicio, 300ms);
                EXPECT_EQ(r, "");
                const std::string resposta = Tmp.File("resposta.xml");
                // The loop gives up after 5 s, so a file that is not written becomes a failed
                // check and not an endless wait.
                while (!std::filesystem::exists(resposta) && std::chrono::steady_clock::now() - inicio < 5s)
                    std::this_thread::sleep_for(10ms);
                EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
                std::ifstream lido(resposta);
                const std::string xml((std::istreambuf_iterator<char>(lido)), std::istreambuf_iterator<char>());
                EXPECT_NE(xml.find("ErroXmlDll="), std::string::npos) << xml;
                // Removed so that the round with the other server cannot take this file for its
                // own answer.
                std::filesystem::remove(resposta);
                continue;
            }
            // One second of connect time-out plus two of slack for a loaded machine.
            EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
            // The connection test has a fixed sentence of its own; the other exports answer a text
            // that begins with ERRO.
            if (std::string(c.Export) == "TestaConexao")
                EXPECT_EQ(r, "Erro ao conectar-se com o banco de dados.");
            else
                EXPECT_EQ(r.rfind("ERRO", 0), 0u) << r;
        }
        // the library is usable again: the next call fails the same way, as quickly
        const auto inicio = std::chrono::steady_clock::now();
        // The first entry of Casos is TestaConexao.
        EXPECT_EQ(Win1252ToUtf8(Casos()[0].Chama(endereco.c_str())), "Erro ao conectar-se com o banco de dados.");
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
        // Releases the silent connections, which wait for the stop, before the next server starts.
        servidor.Stop();
    }
}

TEST_F(EsperasFiscora, WithoutSettingsTheConnectionTestGivesUpWithinTwelveSeconds) {
    ::unsetenv("KORVEL_FISCORA_SETTINGS"); // read at the first export, so the defaults apply
    // SetUp has written a time-out of one second, but no export has run yet, so removing the
    // variable is still in time.
    LoopbackServer servidor(&Mudo);
    const std::string endereco = "127.0.0.1:" + std::to_string(servidor.Port());
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(Win1252ToUtf8(Casos()[0].Chama(endereco.c_str())), "Erro ao conectar-se com o banco de dados.");
    const auto passou = std::chrono::steady_clock::now() - inicio;
    // The lower bound shows that the longer default applies: with the one second of SetUp's file
    // the call would end far sooner.
    EXPECT_GE(passou, 9s);
    EXPECT_LT(passou, 12s);
    servidor.Stop();
}

// A child process starts a query of 60 s in the background and leaves, and the parent measures how
// long that takes.
TEST_F(EsperasFiscora, ProcessExitsAtOnceWhileAWorkerWaitsOnItsQuery) {
    FiscoraTestDatabase d;
    std::ofstream(Tmp.File("longa.sql")) << "SELECT pg_sleep(60) AS X FROM DUAL;\r\n";
    const std::string sql = Tmp.File("longa.sql"), resposta = Tmp.File("longa.xml");
    // The export is looked up before the fork, so the child only has to call it; the worker thread
    // then starts in the child.
    auto* assinc = Get<Export8>("ConsultarNoBancoAssinc");
    const auto inicio = std::chrono::steady_clock::now();
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        const char* r = assinc(d.Servidor().c_str(), d.Nome().c_str(), "PG", d.Papel().c_str(), "Teste12", sql.c_str(),
                               resposta.c_str(), "F");
        std::this_thread::sleep_for(300ms); // the worker is in its query
        // The child uses exit and not _exit, because the clean-up the library does at a normal
        // exit is what must not wait for the worker. Local objects are not destroyed by it, so the
        // child does not take down the parent's database. Code 3 reports an answer that was not
        // empty.
        std::exit(r != nullptr && *r == '\0' ? 0 : 3);
    }
    int status = 0;
    pid_t fim = 0;
    // Polls without blocking, for 20 s at most. That is well below the 60 s of the query, so a
    // process that waits for its worker is caught.
    while ((fim = ::waitpid(filho, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - inicio < 20s)
        std::this_thread::sleep_for(20ms);
    // The hung child is killed and awaited first, since FAIL leaves the test at once.
    if (fim == 0) {
        ::kill(filho, SIGKILL);
        ::waitpid(filho, &status, 0);
        FAIL() << "the process did not exit";
    }
    // The 300 ms are the child's own sleep, which leaves two seconds for the start and the exit.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 300ms + 2s);
    // An end by a signal would also be quick, so a crash is told apart from a normal exit here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // the server let the query go with the session
    EXPECT_EQ(d.SessoesDoPapel(d.Papel()), 0);
}

// A backend that stops answering under the numbering export: the export answers its failure within the statement
// time-out plus the margin of the settings file, the counter stays as it was, and the next call numbers on.
TEST_F(EsperasFiscora, ASilentBackendUnderTheNumberingIsGivenUpWithinTheStatementBound) {
    // Replaces SetUp's file before the first export reads it. The statement time-out of 2 s and
    // the margin of 1 s give the 3 s that the answer names.
    std::ofstream(Tmp.File("fiscora.ini")) << "[BancoDados]\nTempoConexao=5\nTempoComando=2\nMargemComando=1\n";
    FiscoraTestDatabase d;
    d.Exec("INSERT INTO KV_COD (FILCOD, CODTAB, CODSER, CODCHV, ULTCOD) VALUES ('001', 'NFE', '1', NULL, 41)");
    auto* gera = Get<Export9>("GeraProximoNumeroSequencial");
    // Each call opens the export's own connection, so it can run in another thread while the test
    // works on its connections.
    const auto proximo = [&] {
        return Win1252ToUtf8(
            gera(d.Servidor().c_str(), d.Nome().c_str(), "PG", d.Papel().c_str(), "Teste12", "001", "NFE", "1", ""));
    };
    // The test holds the counter row, so that the export's backend waits where it can be stopped.
    d.conn.StartTransaction();
    // The row lock lasts until the rollback below, and the export's update of the same counter has
    // to wait for it.
    d.Exec("SELECT ULTCOD FROM KV_COD WHERE CODTAB = 'NFE' FOR UPDATE");
    // A second connection watches the server, because inside the open transaction of d.conn the
    // activity view would keep showing its first snapshot.
    TDbConnection olho;
    OpenTestConnection(olho, d.db);
    std::string resposta;
    // The thread writes resposta, and the test reads it only after the join.
    std::thread chamada([&] { resposta = proximo(); });
    int backend = 0;
    // Looks up to 500 times with pauses of 10 ms, about 5 s. COALESCE gives 0 while no backend
    // waits on a lock, and the loop goes on.
    for (int i = 0; i < 500 && backend == 0; ++i) {
        backend = ScalarInt(olho, "SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity WHERE datname = "
                                  "current_database() AND wait_event_type = 'Lock'");
        if (backend == 0)
            std::this_thread::sleep_for(10ms);
    }
    std::chrono::steady_clock::duration passou{};
    if (backend != 0) {
        // The order matters: the backend is stopped first and the lock released after, otherwise
        // the export would get the row and finish its numbering. The join lies inside this block,
        // so the backend stays stopped until the export has given up.
        StoppedProcess parado(backend);
        const auto inicio = std::chrono::steady_clock::now();
        d.conn.Rollback();
        chamada.join();
        passou = std::chrono::steady_clock::now() - inicio;
    } else {
        d.conn.Rollback();
        // The thread must be joined here as well, since destroying a running std::thread ends the
        // program.
        chamada.join();
        ADD_FAILURE() << "the export never waited on the counter row";
    }
    EXPECT_EQ(resposta.rfind("ERRO [Gera Proximo Numero Sequencial]", 0), 0u) << resposta;
    EXPECT_NE(resposta.find("não respondeu em 3 s"), std::string::npos) << resposta;
    // Measured from the moment the backend was stopped, with 1.5 s of slack on the 3 s of the
    // settings.
    EXPECT_LT(passou, 3s + 1500ms);
    if (backend != 0)
        AwaitBackendEnd(backend);
    // The backend has ended by now, so the value is final: the number 42 was not taken by the
    // abandoned call, and the next one gets it.
    EXPECT_EQ(d.Inteiro("SELECT ULTCOD FROM KV_COD WHERE CODTAB = 'NFE'"), 41);
    EXPECT_EQ(proximo(), "42");
}

} // namespace
