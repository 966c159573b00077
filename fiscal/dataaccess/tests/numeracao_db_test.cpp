/*
 * Exercises the ways a new number is drawn: counter rows in KV_COD checked against the target
 * table, PostgreSQL sequences, table maxima, a dBase file and a middleware reached over HTTP.
 * GetNumNot is the common entry: it uses the file unless a KV_FUN row named NUMNOT_GUA sends it to
 * the middleware. The middleware configuration is global to the process, so the fixture installs
 * one before a test and removes it afterwards. The HTTP tests extend the same fixture with a local
 * server that plays back queued answers.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestHttpServer.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/json/KVUJSON.h"
#include "signing/SigningSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace korvel::test;

// The same digits are used for the td_fil row and for the configured company, so the company can
// be found from the caller's CNPJ or from that of the branch.
constexpr const char* Cnpj = "11222333000181";

class Numeracao : public ::testing::Test {
protected:
    // The variables must be set before the reload calls, which read the files they name.
    // GoogleTest runs this once per suite, so it runs again for the derived fixture.
    static void SetUpTestSuite() {
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable,
                 KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/fiscora.ini", 1);
        TConfiguracaoFiscora::Recarrega();
    }

    // The configuration has to be in place before a test draws numbers: NextVal, for one, throws
    // without it.
    void SetUp() override {
        d.Exec("INSERT INTO td_fil (codfil, nomfil, cgcfil) VALUES ('001', 'Centro', '11222333000181')");
        con = Conecta();
        util = GetLojaneUtilDAO(con->Controlador());
        CarregaConfiguracao(pasta.Path());
    }
    // Clears the global configuration so that the folder and company of one test do not reach the
    // next one in the same process.
    void TearDown() override { GetMiddleware().SetConfig(nullptr); }

    // Opens a separate connection on each call; the forked children need one of their own.
    std::unique_ptr<TConexaoLojaneBancoDAO> Conecta() {
        return TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }

    // A PostgreSQL back office and one company whose NUMNOT.DBF lives in pPasta.
    static void CarregaConfiguracao(const std::string& pPasta) {
        auto cfg = std::make_unique<TCfgMiddleware>();
        cfg->BancodeDados->FTipo = 1;
        auto empresa = std::make_unique<TCfgEmpresa>();
        empresa->CNPJ = Cnpj;
        empresa->Nome = "Comercial Centro";
        empresa->PathNumNot = pPasta;
        cfg->ListaCfgEmpresa.push_back(std::move(empresa));
        // Ownership passes to the global middleware object, replacing whatever configuration was
        // there. Calling this in the middle of a test is thus enough to switch folders.
        GetMiddleware().SetConfig(std::move(cfg));
    }

    // Creates an empty table of three text fields, 3, 5 and 6 wide. The path returned ends in
    // .dbf, not in the .DBF given to the tool, because that is the name under which the file is
    // read back.
    std::string CriaNumNot() {
        const std::string arquivo = pasta.Path() + "NUMNOT.DBF";
        const auto r =
            RunProgram({"dbfcreate", arquivo, "-s", "FILIAL", "3", "-s", "CODSER", "5", "-s", "PROXCF", "6"});
        // A non-fatal check, since GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        return pasta.Path() + "NUMNOT.dbf";
    }

    std::string Mensagem(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        // Returned when nothing was thrown, so a call that wrongly succeeds fails the text
        // comparison.
        return "no error";
    }

    // Draws a partner code for branch 001. The filler and the length decide how a candidate is
    // written when it is looked for in kv_cli, which is what the padding cases vary.
    double Proximo(const char* pCharPreenche, int pTam, bool pExibe = true) {
        return util->Proximo_KV_COD("CLI", "Parceiro", "FILCLI", "CODCLI", "", "001", "", "", pTam, pExibe, "KV_CLI",
                                    pCharPreenche, con->Conn());
    }

    DaoTestDatabase d;
    TTempDirectory pasta{"numnot"};
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    TLojaneUtilDAO* util = nullptr;
};

TEST_F(Numeracao, CountersOfKV_CODCheckTheTargetTableAndStoreTheCode) {
    struct Caso {
        const char* Nome;
        const char* Preparo;
        double Esperado;
    };
    // The next candidate is the counter plus one, or the table's maximum plus one when there is no
    // counter row. The maximum is taken within the branch: 57 gives 58 and the 90 of branch 002 is
    // ignored. With the counter at 10 and codes 1 to 15 in use, 11 is taken, so the maximum 15
    // leads to 16.
    const Caso casos[] = {
        {"empty table", "", 1},
        {"table maximum", "INSERT INTO kv_cli (filcli, codcli) VALUES ('001', '    57'), ('002', '    90')", 58},
        {"counter behind the table",
         "INSERT INTO kv_cod (filcod, codtab, ultcod) VALUES ('001', 'CLI', 10);"
         "INSERT INTO kv_cli (filcli, codcli) SELECT '001', lpad(n::text, 6) FROM generate_series(1, 15) n",
         16},
        // 7 is looked for as five blanks and 7, found taken, and the maximum 7 gives 8.
        {"padded check",
         "INSERT INTO kv_cod (filcod, codtab, ultcod) VALUES ('001', 'CLI', 6);"
         "INSERT INTO kv_cli (filcli, codcli) VALUES ('001', '     7')",
         8},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Both tables are emptied so that a counter left by one case does not decide the next.
        d.Exec("DELETE FROM kv_cod; DELETE FROM kv_cli");
        if (*c.Preparo)
            d.Exec(c.Preparo);
        EXPECT_EQ(Proximo(" ", 6), c.Esperado);
        EXPECT_EQ(d.Inteiro("SELECT ultcod FROM kv_cod WHERE filcod = '001' AND codtab = 'CLI'"), c.Esperado);
        // The drawn code must update or create a single counter row, never add a second one.
        EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_cod"), 1);
    }
}

TEST_F(Numeracao, FiveTakenCandidatesAreRefusedWhateverTheMessageFlag) {
    // Unpadded codes: the text maximum '9' keeps pointing below the taken 10.
    d.Exec("INSERT INTO kv_cod (filcod, codtab, ultcod) VALUES ('001', 'CLI', 8);"
           "INSERT INTO kv_cli (filcli, codcli) VALUES ('001', '9'), ('001', '10')");
    // Compared as text, '9' is greater than '10', so the maximum stays 9 and the candidate stays
    // 10, which is taken. The flag changes nothing: both values end in the same exception.
    for (const bool exibe : {true, false})
        EXPECT_EQ(Mensagem([&] { Proximo("", 6, exibe); }),
                  "Não foi possível encontrar o próximo código para Parceiro\nErro nº 9");
    // A refused draw leaves the counter at 8, so a failure uses up no number.
    EXPECT_EQ(d.Inteiro("SELECT ultcod FROM kv_cod"), 8);
}

TEST_F(Numeracao, SeriesTransactionLogAndPriceTableForms) {
    d.Exec("INSERT INTO kv_ven (codfil, sequen, codser, numnot) VALUES ('001', '1', '2', '    30');"
           "INSERT INTO kv_lid (codfil, numecf, trn_id) VALUES ('001', '000', -5), ('001', '001', 80);"
           "INSERT INTO kv_tpr (codfil, codpre) VALUES ('001', 3), ('002', 9)");
    // Note numbers per series; the counter row carries the series.
    auto g = util->GetNumNotKV_COD(Cnpj, "001", "1", "001", con->Conn());
    // Series 1 has no notes in kv_ven, so numbering starts at 1. The CNPJ passed in is not copied
    // to the record by this method.
    EXPECT_EQ(g->Numnot, 1);
    EXPECT_EQ(g->CNPJ, "");
    EXPECT_EQ(g->Codser(), "1");
    EXPECT_EQ(g->ModeloFiscal, TEnumModeloDocumento::mdNFe);
    EXPECT_EQ(g->Situacao, TEnumSituacaoGuarda::sgNaoProcessado);
    // The last note of series 2 is 30, giving 31; the next call continues from the stored counter
    // and gives 32.
    EXPECT_EQ(util->GetNumNotKV_COD("", "001", "2", "001", con->Conn())->Numnot, 31);
    EXPECT_EQ(util->GetNumNotKV_COD("", "001", "2", "001", con->Conn())->Numnot, 32);
    EXPECT_EQ(d.Texto("SELECT string_agg(codser || '=' || ultcod, ',' ORDER BY codser) FROM kv_cod"), "1=1,2=32");

    // KV_LID: numbered in its third key by absolute value, per printer; no series in the counter.
    EXPECT_EQ(util->Proximo_KV_COD("LID", "Log ID Transações", "CODFIL", "NUMECF", "TRN_ID", "001", "000", "", 12, true,
                                   "KV_LID", "", con->Conn()),
              6);
    // Printer 000 holds -5, whose absolute value 5 leads to 6; the 80 belongs to printer 001 and
    // is left out. The counter row has a null series.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_cod WHERE codtab = 'LID' AND codser IS NULL"), 1);
    // KV_TPR: a numeric code.
    EXPECT_EQ(util->Proximo_KV_COD("TPR", "Tabela de Preços", "CODFIL", "CODPRE", "", "001", "", "", 0, true, "", "",
                                   con->Conn()),
              4);
}

TEST_F(Numeracao, NamesOfTablesColumnsAndSequencesMustBePlainIdentifiers) {
    // Table, column and sequence names cannot be bound as SQL parameters and become part of the
    // statement text. A quote, a semicolon or a blank must therefore be refused before anything
    // runs.
    for (const char* nome : {"KV_CLI'", "KV_CLI; DELETE FROM KV_COD", "KV CLI"}) {
        SCOPED_TRACE(nome);
        EXPECT_THROW(util->Proximo_KV_COD("CLI", "Parceiro", "FILCLI", "CODCLI", "", "001", "", "", 6, true, nome, " ",
                                          con->Conn()),
                     TKorvelException);
        EXPECT_THROW(util->Proximo_KV_COD("CLI", "Parceiro", nome, "CODCLI", "", "001", "", "", 6, true, "KV_CLI", " ",
                                          con->Conn()),
                     TKorvelException);
        EXPECT_THROW(util->NextVal(nome), TKorvelException);
        EXPECT_THROW(util->GetProximoCodTab(nome), TKorvelException);
    }
    // None of the refused calls may have created a counter row on the way.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_cod"), 0);
}

TEST_F(Numeracao, SequencesServerCountersAndMaxima) {
    EXPECT_EQ(util->NextVal("SQFAT"), "1");
    // The name is matched without regard to case, so this continues the same sequence, while SQAQV
    // below counts on its own.
    EXPECT_EQ(util->NextVal("sqfat"), "2");
    EXPECT_EQ(util->NextVal("SQAQV"), "1");
    const int primeiro = std::stoi(util->ProximoCodigo("KV_VEN", "001"));
    // Only the step between two calls is checked, as the starting value is left to the server.
    EXPECT_EQ(std::stoi(util->ProximoCodigo("KV_VEN", "001")), primeiro + 1);

    EXPECT_EQ(util->GetProximaSequenKV_HTB(), "         1");
    d.Exec("INSERT INTO kv_htb (codfil, sequen) VALUES ('001', '         9'), ('001', '        10')");
    // Codes are right-aligned in ten characters. Thanks to the blanks 10 sorts above 9 even as
    // text, so the next one is 11.
    EXPECT_EQ(util->GetProximaSequenKV_HTB(), "        11");

    EXPECT_EQ(util->GetProximoCodTab("TD_FID"), 1);
    d.Exec("INSERT INTO td_fid (codtab) VALUES (4), (2)");
    // One above the greatest code: rows 4 and 2 give 5, not 3, whatever order they were inserted
    // in.
    EXPECT_EQ(util->GetProximoCodTab("td_fid"), 5);

    EXPECT_EQ(util->GetUltimaNota("001", "1"), 0);
    d.Exec("INSERT INTO kv_ven (codfil, sequen, codser, numnot) VALUES ('001', '1', '1 ', '    12'),"
           " ('001', '2', '1 ', '###999'), ('001', '3', '1 ', '    11'), ('001', '4', '2 ', '    50'),"
           " ('002', '5', '1 ', '    70')");
    // The greatest number wins, not the latest row: 12 stands although 11 was inserted later.
    // '###999' is not a number and is skipped; 50 belongs to another series and 70 to another
    // branch.
    EXPECT_EQ(util->GetUltimaNota("001", "1"), 12);

    // Kept for last because it removes the configuration the earlier NextVal calls depend on.
    GetMiddleware().SetConfig(nullptr);
    EXPECT_EQ(Mensagem([&] { util->NextVal("SQFAT"); }), "Configurações ainda não foram carregadas.");
}

TEST_F(Numeracao, NoteNumbersFromTheDBaseFile) {
    const std::string arquivo = CriaNumNot();
    // Without the switch, GetNumNot draws from the file.
    auto g = util->GetNumNot(Cnpj, "001", "1", "001");
    // The table is still empty, so the first draw adds the record for this branch and series and
    // returns 1.
    EXPECT_EQ(g->Numnot, 1);
    EXPECT_EQ(g->CNPJ, Cnpj);
    EXPECT_EQ(g->Codfil(), "001");
    EXPECT_EQ(g->Numecf(), "001");
    EXPECT_EQ(g->ModeloFiscal, TEnumModeloDocumento::mdNFe);
    EXPECT_FALSE(g->Exportado);
    // The company found by the branch's CNPJ; the record keeps the caller's empty CNPJ.
    g = util->GetNumNotDBF("", "001", "1", "001");
    EXPECT_EQ(g->Numnot, 2);
    EXPECT_EQ(g->CNPJ, "");
    EXPECT_EQ(util->GetNumNotDBF(Cnpj, "001", "2", "001")->Numnot, 1);

    const auto dump = RunProgram({"dbfdump", "-m", arquivo});
    ASSERT_EQ(dump.ExitCode, 0) << dump.Output;
    // dbfdump counts records from 0, so Record 1 is the second one, added for series 2. Each
    // series has its own record.
    EXPECT_NE(dump.Output.find("Record: 1\nFILIAL: 001\nCODSER: 2    \nPROXCF: 1"), std::string::npos) << dump.Output;
    // The numbers are stored left-padded with blanks to 6, as the older emitter reads them.
    const std::string bytes = ReadFileBytes(arquivo);
    // A record is one deletion flag, blank while the record is live, then 3, 5 and 6 characters.
    // The nine blanks are four that fill CODSER and five in front of the 2. PROXCF therefore holds
    // the number last handed out, here 2 after two draws.
    EXPECT_NE(bytes.find(" 0011         2"), std::string::npos);
    EXPECT_NE(bytes.find(" 0012         1"), std::string::npos);
}

// Three child processes draw 15 numbers each from the same record, so two draws that overlap
// without locking would show up as a repeated number.
TEST_F(Numeracao, TwoProcessesDrawingFromOneFileGetDifferentNumbers) {
    CriaNumNot();
    constexpr int Processos = 3;
    constexpr int PorProcesso = 15;
    int canal[2];
    ASSERT_EQ(::pipe(canal), 0);
    std::vector<pid_t> filhos;
    for (int p = 0; p < Processos; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, which skips destructors and the rest of the test run.
        // Otherwise it would also tear down the database object and the temporary folder that the
        // parent is still using.
        if (pid == 0) {
            ::close(canal[0]);
            int status = 0;
            try {
                // A PostgreSQL connection must not be shared across fork, because both processes
                // would use the same socket. Each child therefore opens its own.
                auto propria = Conecta();
                TLojaneUtilDAO* u = GetLojaneUtilDAO(propria->Controlador());
                for (int i = 0; i < PorProcesso; ++i) {
                    const std::string linha = std::to_string(u->GetNumNotDBF(Cnpj, "001", "1", "001")->Numnot) + "\n";
                    // A short write to a pipe is atomic, so lines from different children do not
                    // mix. Exit status 2 marks a failed write and 1 an exception.
                    if (::write(canal[1], linha.data(), linha.size()) != static_cast<ssize_t>(linha.size()))
                        status = 2;
                }
            } catch (const std::exception&) {
                status = 1;
            }
            ::_exit(status);
        }
        filhos.push_back(pid);
    }
    ::close(canal[1]);
    std::string lido;
    char buf[256];
    // The loop ends when read returns 0, which needs every write end closed, the parent's own copy
    // included. Reading before waiting also keeps a child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(canal[0], buf, sizeof buf)) > 0;)
        lido.append(buf, static_cast<size_t>(n));
    ::close(canal[0]);
    for (const pid_t pid : filhos) {
        // If waitpid fails, -1 stays in place and does not pass as a normal exit with status 0.
        int status = -1;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A multiset keeps repeated numbers, so the total of 3 x 15 = 45 is checked apart from their
    // uniqueness.
    std::multiset<int> numeros;
    for (const auto& linha : SplitString(lido, "\n"))
        if (!linha.empty())
            numeros.insert(std::stoi(linha));
    ASSERT_EQ(numeros.size(), static_cast<size_t>(Processos * PorProcesso));
    std::set<int> distintos(numeros.begin(), numeros.end());
    EXPECT_EQ(distintos.size(), numeros.size());
    EXPECT_EQ(*distintos.begin(), 1);
    // 45 distinct numbers with smallest 1 and greatest 45 can only be 1 to 45 without a gap.
    EXPECT_EQ(*distintos.rbegin(), Processos * PorProcesso);
}

TEST_F(Numeracao, TheDBaseFileIsRefusedWithoutCompanyFolderOrFile) {
    const std::string ausente = pasta.Path() + "nao_existe";
    struct Caso {
        const char* Nome;
        std::string Pasta;
        const char* Cnpj;
        std::string Esperado;
    };
    // A folder of blanks counts as not set and gives a different message from a folder that is set
    // but does not exist.
    const Caso casos[] = {
        {"unknown company", pasta.Path(), "99888777000166",
         "Configuração de Middleware não encontrada para a Filial 001"},
        {"empty folder setting", "  ", Cnpj,
         "Configuração \"Path arquivo NUMNOT.DBF\" não definido na Filial 11222333000181 - Comercial Centro"},
        {"missing folder", ausente, Cnpj,
         "\"Path arquivo NUMNOT.DBF\" definido na Filial 11222333000181 - Comercial Centro não encontrado \"" +
             ausente + "\"."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        CarregaConfiguracao(c.Pasta);
        EXPECT_EQ(Mensagem([&] { util->GetNumNotDBF(c.Cnpj, "001", "1", "001"); }), c.Esperado);
    }
    CarregaConfiguracao(pasta.Path());
    // The folder exists but CriaNumNot was not called, so opening the file fails. Only the start
    // of the message is compared; the rest is printed if the check fails.
    const std::string semArquivo = Mensagem([&] { util->GetNumNotDBF(Cnpj, "001", "1", "001"); });
    EXPECT_TRUE(StartsStr("Não foi possível gerar numeração para NF-e da Filial. \r\nErro ao tentar abrir arquivo DBF "
                          "do diretório " +
                              pasta.Path() + ": ",
                          semArquivo))
        << semArquivo;
}

// Adds a local HTTP server in the role of the branch's middleware and turns on the switch that
// makes GetNumNot use it.
class NumeracaoMiddleware : public Numeracao {
protected:
    void SetUp() override {
        Numeracao::SetUp();
        // Runs after the base SetUp, which inserts the td_fil row updated here. Note 41 is what a
        // middleware without a counter is seeded from.
        d.Exec("UPDATE td_fil SET ip_middle = '127.0.0.1', porta_middle = " + std::to_string(server.Port()) +
               ";INSERT INTO kv_fun (nomfun) VALUES ('NUMNOT_GUA');"
               "INSERT INTO kv_ven (codfil, sequen, codser, numnot) VALUES ('001', '1', '1 ', '    41')");
        // Every call opens its own session; the service calls take the answers given, in order.
        server.Otherwise([this](const TestHttpServer::Request& q) {
            if (EndsStr("/TConexaoAPI/ConectaMiddleware", q.Target))
                return Resposta(R"({"result":{"SessaoID":7}})");
            // The queue is shared between the server's handler and the test's Then calls, so both
            // take the lock.
            std::lock_guard<std::mutex> trava(mutex);
            // Once the queue is empty a service call gets an empty body, which is not a valid
            // answer; queue one answer for each expected call, SetProximaNota included.
            if (respostas.empty())
                return Resposta("");
            TestHttpServer::Answer a = respostas.front();
            respostas.pop_front();
            return a;
        });
    }
    void Then(TestHttpServer::Answer a) {
        std::lock_guard<std::mutex> trava(mutex);
        respostas.push_back(std::move(a));
    }
    // The requests other than the sessions'.
    std::vector<TestHttpServer::Request> Servicos() const {
        std::vector<TestHttpServer::Request> r;
        for (auto& q : server.Requests())
            if (!EndsStr("/TConexaoAPI/ConectaMiddleware", q.Target))
                r.push_back(std::move(q));
        return r;
    }

    static TestHttpServer::Answer Resposta(const std::string& corpo) {
        TestHttpServer::Answer a;
        a.Body = corpo;
        return a;
    }
    // Wraps a number the way the service does: an error flag and message under controle, the value
    // under conteudo.int.
    static TestHttpServer::Answer Numero(int n) {
        return Resposta(R"({"result":{"controle":{"err":false,"msg":""},"conteudo":{"int":)" + std::to_string(n) +
                        "}}}");
    }
    // The index counts service calls without the sessions; at throws if there were fewer.
    TJSONValue Dados(size_t i) const { return TJSONValue::parse(Servicos().at(i).Body)["Parametros"]["Dados"]; }

    std::mutex mutex;
    std::deque<TestHttpServer::Answer> respostas;
    // Declared last so that it is destroyed first, before the queue and the mutex its handler
    // uses.
    TestHttpServer server;
};

TEST_F(NumeracaoMiddleware, AMiddlewareWithoutCounterIsSeededWithTheLastNoteNumber) {
    // The first 0 reports that there is no counter, the second merely answers SetProximaNota, and
    // 42 answers the repeated request. The value sent in between is 41, the last note in kv_ven,
    // so the next number is 42.
    Then(Numero(0));
    Then(Numero(0));
    Then(Numero(42));
    auto g = util->GetNumNot(Cnpj, "001", "1", "001");
    EXPECT_EQ(g->Numnot, 42);
    EXPECT_EQ(g->CNPJ, Cnpj);
    const auto pedidos = Servicos();
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[0].Target, "/middleware/rest/TNFeAPI/GetProximaNota");
    EXPECT_EQ(Dados(0), TJSONValue::parse(R"({"Filial":"001","Serie":"1","Quantidade":1})"));
    EXPECT_EQ(pedidos[1].Target, "/middleware/rest/TNFeAPI/SetProximaNota");
    EXPECT_EQ(Dados(1), TJSONValue::parse(R"({"Filial":"001","Serie":"1","Proxima":41})"));
    EXPECT_EQ(pedidos[2].Target, "/middleware/rest/TNFeAPI/GetProximaNota");
    EXPECT_EQ(server.Requests().size(), 6u); // a session per call
}

TEST_F(NumeracaoMiddleware, AMiddlewareThatKeepsAnsweringZeroIsGivenUpAfterFiveRequests) {
    // Ten answers are more than five rounds of asking and seeding can consume, so the stop comes
    // from the caller's limit and not from an empty queue.
    for (int i = 0; i < 10; ++i)
        Then(Numero(0));
    EXPECT_EQ(Mensagem([&] { util->GetNumNotMiddleware(Cnpj, "001", "1", "001"); }),
              "Não foi possível buscar a numeração da nota. Verifique se a comunicação com o Middleware da Filial "
              "(127.0.0.1:" +
                  std::to_string(server.Port()) + ") está funcionando corretamente.");
    const auto pedidos = server.Requests();
    // Only GetProximaNota is counted, as sessions and seeding calls are in the same list.
    EXPECT_EQ(std::count_if(pedidos.begin(), pedidos.end(),
                            [](const auto& p) { return EndsStr("GetProximaNota", p.Target); }),
              5);
}

TEST_F(NumeracaoMiddleware, ErrorAnswersAndAMissingAddressAreRefused) {
    // With err true the service's own text is appended to the exception.
    Then(Resposta(R"({"result":{"controle":{"err":true,"msg":"Série bloqueada"}}})"));
    EXPECT_EQ(Mensagem([&] { util->GetNumNotMiddleware(Cnpj, "001", "1", "001"); }),
              "Não foi possível buscar numeração de nota do Middleware da Filial: Série bloqueada");
    // The address is read from td_fil on each draw. A null host is enough for the refusal,
    // although the port is still set.
    d.Exec("UPDATE td_fil SET ip_middle = NULL");
    EXPECT_EQ(Mensagem([&] { util->GetNumNotMiddleware(Cnpj, "001", "1", "001"); }),
              "Dados de conexão do Middleware Filial não configurados [KVConfig >> Outros >> Filiais >> Middleware]");
}

} // namespace
