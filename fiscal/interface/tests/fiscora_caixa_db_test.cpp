// The counter, cashier-day and state-profile exports of libfiscora.so, loaded as the checkout program
// loads it; several processes draw from one counter.

#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/Encoding.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace korvel::test;

using SequencialFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*,
                                 const char*, const char*, const char*);
using AberturaFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, const char*, const char*);
using FechamentoFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*,
                                 const char*, const char*, const char*, const char*, const char*, char*);
using PerfilFn = const char*(const char*, const char*);

// The beginning of a failed answer; the database's own message follows it.
const std::string FalhaSequencial = "ERRO [Gera Proximo Numero Sequencial] ao criar novo numero sequencial: \r\n";

// Each child process runs pChamada pVezes times and hands its answers back, each ended by a zero byte; pDepois runs in
// this process once the children are started.
std::vector<std::string> EmProcessos(int pProcessos, int pVezes, const std::function<std::string()>& pChamada,
                                     const std::function<void()>& pDepois = {}) {
    // Each child's process number with the end of the pipe from which this process reads its
    // answers.
    std::vector<std::pair<pid_t, int>> filhos;
    for (int p = 0; p < pProcessos; ++p) {
        int fd[2];
        if (::pipe(fd) != 0)
            throw std::runtime_error("pipe");
        const pid_t pid = ::fork();
        // The child leaves through _exit on both paths: a normal exit would run the exit handlers
        // copied from the parent, and a return would carry on with the test a second time.
        if (pid == 0) {
            ::close(fd[0]);
            for (int i = 0; i < pVezes; ++i) {
                // A zero byte ends an answer because error texts contain line breaks themselves.
                const std::string r = pChamada() + '\0';
                if (::write(fd[1], r.data(), r.size()) != static_cast<ssize_t>(r.size()))
                    ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(fd[1]);
        // The write end is closed here before the next fork. Were it open in this process or
        // inherited by a later child, the read below would not see the end of the data.
        filhos.emplace_back(pid, fd[0]);
    }
    if (pDepois)
        pDepois();
    std::vector<std::string> respostas;
    // Answers come out grouped by child, in the order in which each child made its calls, not in
    // the order of time between children.
    for (auto [pid, fd] : filhos) {
        std::string texto;
        char buf[256];
        // The pipe is read to its end before waitpid; a child blocked on a full pipe would
        // otherwise not exit, and both would wait for each other.
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            texto.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        // A failed check here does not stop the loop, so the remaining children are still read and
        // reaped.
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
        // Cuts the text at each zero byte: "1", zero, "2", zero gives the answers "1" and "2". A
        // piece without its closing zero is dropped.
        std::size_t inicio = 0;
        for (std::size_t fim; (fim = texto.find('\0', inicio)) != std::string::npos; inicio = fim + 1)
            respostas.push_back(texto.substr(inicio, fim - inicio));
    }
    return respostas;
}

class CaixaSequencial : public ::testing::Test {
protected:
    void SetUp() override {
        UseDevelopmentSigningSettings();
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        Lib = std::make_unique<SharedLibrary>("fiscora");
        Sequencial = Lib->Get<SequencialFn>("GeraProximoNumeroSequencial");
        Abertura = Lib->Get<AberturaFn>("AberturaCaixaOnline");
        Fechamento = Lib->Get<FechamentoFn>("FechamentoCaixaOnline");
        Perfil = Lib->Get<PerfilFn>("ConsultarPerfilEstado");
    }
    // The library is released while the test database, a member, still exists. The function
    // pointers are dead afterwards.
    void TearDown() override {
        Lib.reset();
        ::unsetenv("TMPDIR");
    }

    // The last four pointers go through unchanged, so a test can pass null as well as blank.
    std::string Proximo(const char* filial, const char* tabela, const char* serie, const char* chave) {
        return Win1252ToUtf8(Sequencial(D.Servidor().c_str(), D.Nome().c_str(), "PG", D.Papel().c_str(), "Teste12",
                                        filial, tabela, serie, chave));
    }
    // Opens as user 000001 unless told otherwise, while Fecha closes as 000002, so a row shows
    // which of the two calls last set its user.
    std::string Abre(const char* ecf, const char* codusu = "000001") {
        return Win1252ToUtf8(Abertura(D.Servidor().c_str(), D.Nome().c_str(), "PG", D.Papel().c_str(), "Teste12", "T",
                                      "001", ecf, "001", codusu));
    }
    // buffer receives a flag letter and a terminating zero, so it needs at least two bytes.
    std::string Fecha(const char* ecf, const std::string& data, char* buffer) {
        return Win1252ToUtf8(Fechamento(D.Servidor().c_str(), D.Nome().c_str(), "PG", D.Papel().c_str(), "Teste12", "T",
                                        "001", ecf, "001", "000002", data.c_str(), buffer));
    }

    TempFolder Tmp;
    FiscoraTestDatabase D;
    std::unique_ptr<SharedLibrary> Lib;
    SequencialFn* Sequencial = nullptr;
    AberturaFn* Abertura = nullptr;
    FechamentoFn* Fechamento = nullptr;
    PerfilFn* Perfil = nullptr;
};

TEST_F(CaixaSequencial, CounterCombinations) {
    // Starts one short of 100 000, so that the first number drawn later in SAV mode has to wrap.
    D.Exec("INSERT INTO KV_COD (FILCOD, CODTAB, CODSER, CODCHV, ULTCOD) VALUES (NULL, 'SAV', NULL, NULL, 99999)");
    // Linha is the expected row, its columns joined by "|" and a null shown as "-". Exactly one
    // match is required after each call, so a repeated draw must raise the existing row and not
    // add a second one.
    const struct {
        const char *Filial, *Tabela, *Serie, *Chave, *Resposta, *Linha;
    } casos[] = {
        // a new combination, then its next number
        {"001", "NFE", "1", "K", "1", "001|NFE|1|K|1"},
        {"001", "NFE", "1", "K", "2", "001|NFE|1|K|2"},
        // without "SAV_SEQUNI" a SAV counter is one like any other
        {"001", "sav", "", "K1", "1", "001|sav|-|K1|1"},
        // a blank series selects and creates a null series
        {"002", "CXA", " ", "", "1", "002|CXA|-|-|1"},
        {"002", "CXA", nullptr, nullptr, "2", "002|CXA|-|-|2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Linha);
        EXPECT_EQ(Proximo(c.Filial, c.Tabela, c.Serie, c.Chave), c.Resposta);
        EXPECT_EQ(
            D.Inteiro(std::string("SELECT COUNT(*) FROM KV_COD WHERE CONCAT_WS('|', COALESCE(FILCOD, '-'), CODTAB, "
                                  "COALESCE(CODSER, '-'), COALESCE(CODCHV, '-'), ULTCOD) = '") +
                      c.Linha + "'"),
            1);
    }
    // The seeded row and one each for NFE, sav and CXA: five calls created three rows.
    EXPECT_EQ(D.Inteiro("SELECT COUNT(*) FROM KV_COD"), 4);

    // a SAV counter is one for all branches and keys and runs modulo 100 000
    D.Exec("INSERT INTO KV_FUN (NOMFUN) VALUES ('SAV_SEQUNI')");
    // 99999 + 1 = 100 000, which modulo 100 000 is 0. The next call names another branch and key
    // and yet gets 1, so both drew from the seeded row.
    EXPECT_EQ(Proximo("001", "SAV", "", "K9"), "0");
    EXPECT_EQ(Proximo("003", "SAV", "", "K8"), "1");
    EXPECT_EQ(D.Texto("SELECT ULTCOD FROM KV_COD WHERE CODTAB = 'SAV'"), "1");
    // No row was added in SAV mode. The 7 register rows below are the five calls of the table and
    // these two.
    EXPECT_EQ(D.Inteiro("SELECT COUNT(*) FROM KV_COD"), 4);
    // every access wrote its register row
    EXPECT_EQ(D.Inteiro("SELECT COUNT(*) FROM KV_UID WHERE NOMSIS = 'FISCORA.DLL'"), 7);
}

TEST_F(CaixaSequencial, ProcessesDrawDistinctNumbersAndRaceTheFirstRow) {
    D.Exec("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'PAR', 0)");
    // Two processes draw 50 numbers each from a counter at 0. A hundred distinct answers that
    // include every number from 1 to 100 rule out both duplicates and gaps.
    const std::vector<std::string> numeros = EmProcessos(2, 50, [&] { return Proximo("001", "PAR", "", ""); });
    std::set<std::string> distintos(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros.size(), 100u);
    EXPECT_EQ(distintos.size(), 100u);
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(distintos.count(std::to_string(i)), 1u) << i;

    // Both callers find no row while this session holds an uncommitted one, so both insert; once it is
    // rolled back one of them wins and the key refuses the other.
    TDbConnection trava;
    OpenTestConnection(trava, D.db);
    trava.StartTransaction();
    // The 7 is only a marker: it is rolled back, so it must not show in any answer or in the final
    // row.
    trava.ExecSQL("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'NOV', 7)");
    const std::vector<std::string> primeiras = EmProcessos(
        2, 1, [&] { return Proximo("001", "NOV", "", ""); },
        [&] {
            // Rolls back only once two sessions of the test role wait for a lock, or after 300
            // looks of 50 ms, about 15 seconds. An earlier rollback would let one caller find the
            // other's finished row, and there would be no collision.
            const std::string espera = "SELECT COUNT(*) FROM pg_stat_activity WHERE usename = '" + D.Papel() +
                                       "' AND wait_event_type = 'Lock'";
            for (int i = 0; i < 300 && D.Inteiro(espera) < 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            trava.Rollback();
        });
    ASSERT_EQ(primeiras.size(), 2u);
    // Either process may win, so the index of the winner is taken from the answers.
    const int vencedor = primeiras[0] == "1" ? 0 : 1;
    EXPECT_EQ(primeiras[vencedor], "1");
    EXPECT_EQ(primeiras[1 - vencedor].rfind(FalhaSequencial, 0), 0u) << primeiras[1 - vencedor];
    EXPECT_NE(primeiras[1 - vencedor].find("ak_cod"), std::string::npos) << primeiras[1 - vencedor];
    // One row with the value 1: the loser neither added a row nor raised the counter.
    EXPECT_EQ(D.Texto("SELECT COUNT(*) || ' ' || MAX(ULTCOD) FROM KV_COD WHERE CODTAB = 'NOV'"), "1 1");
}

TEST_F(CaixaSequencial, CashierDayOpensOnceAndClosesWithTheOtherEcfsFlag) {
    // The day comes from the database's clock, the same one the rows are compared with.
    const std::string hoje = D.Texto("SELECT TO_CHAR(TRUNC(Agora()), 'DD/MM/YYYY') FROM DUAL");
    EXPECT_EQ(Abre("001"), "");
    // A second opening on the same day succeeds but changes nothing. "1A000001" reads as one row,
    // state A, still with the first user.
    EXPECT_EQ(Abre("001", "000003"), "");
    EXPECT_EQ(D.Texto("SELECT COUNT(*) || FLGEST || CODUSU FROM KV_CCX GROUP BY FLGEST, CODUSU"), "1A000001");
    EXPECT_EQ(D.Inteiro("SELECT COUNT(*) FROM KV_CCX WHERE DATABE = TRUNC(Agora())"), 1);

    // A call refused for its parameters must leave the register as it is, so the count is taken
    // beforehand.
    const int acessos = D.Inteiro("SELECT COUNT(*) FROM KV_UID");
    EXPECT_EQ(Abre("001", " "), "ERRO [Abertura Caixa Online] ao realizar abertura de caixa:\r\nparâmetros inválidos.");
    EXPECT_EQ(D.Inteiro("SELECT COUNT(*) FROM KV_UID"), acessos);

    // no other ECF of the branch has closed that day
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(Fecha("001", hoje, buffer), "");
    // The length 3 takes the comparison past the zero: the flag, its terminator, and a third byte
    // that must still be the caller's.
    EXPECT_EQ(std::string(buffer, 3), std::string("T\0x", 3));
    EXPECT_EQ(D.Texto("SELECT FLGEST || CODUSU || (DATFEC = TRUNC(Agora())) FROM KV_CCX WHERE NUMECF = '001'"),
              "F000002true");

    // another ECF closing the same day sees the first one closed
    EXPECT_EQ(Abre("002"), "");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(Fecha("002", hoje, buffer), "");
    EXPECT_EQ(std::string(buffer, 3), std::string("F\0x", 3));

    // a day that is not open changes nothing and still succeeds
    std::memset(buffer, 'x', sizeof buffer);
    // ECF 003 was not opened. The flag is filled in all the same, but the table keeps its two
    // rows.
    EXPECT_EQ(Fecha("003", hoje, buffer), "");
    EXPECT_EQ(buffer[0], 'F');
    EXPECT_EQ(D.Inteiro("SELECT COUNT(*) FROM KV_CCX"), 2);

    // on a failure the caller's buffer keeps its bytes
    std::memset(buffer, 'x', sizeof buffer);
    // 31 February passes as a non-empty parameter and fails only as a date, so this covers a
    // failure other than the parameter check.
    const std::string r = Fecha("001", "31/02/2026", buffer);
    EXPECT_EQ(r.rfind("ERRO [Fechamento Caixa Online] ao realizar fechamento de caixa:\r\n", 0), 0u) << r;
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
    EXPECT_EQ(Fecha("001", "", buffer),
              "ERRO [Fechamento Caixa Online] ao realizar fechamento de caixa:\r\nparâmetros inválidos.");
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
    // After successful and failed calls alike, no session of the role may remain open.
    EXPECT_EQ(D.SessoesDoPapel(D.Papel()), 0);
}

TEST_F(CaixaSequencial, StateProfileAnswersWithoutDatabase) {
    EXPECT_EQ(Win1252ToUtf8(Perfil("EXIGEPAF", "")), "ERRO [ConsultarPerfilEstado]: parâmetros inválidos.");
    EXPECT_EQ(Win1252ToUtf8(Perfil(nullptr, "SP")), "ERRO [ConsultarPerfilEstado]: parâmetros inválidos.");
    // "XX" is refused as a state even though the requirement is known; the next call has a known
    // state and an unknown requirement, so the two messages are told apart.
    EXPECT_EQ(Win1252ToUtf8(Perfil("EXIGEPAF", "XX")), "ERRO [ConsultarPerfilEstado]: Estado informado inválido.");
    EXPECT_EQ(Win1252ToUtf8(Perfil("XYZ", "TO")),
              "ERRO [ConsultarPerfilEstado]: Requisito/Funcionalidade não definido.");
    // The requirement is accepted in lower case. EXPECT_STREQ compares the characters; comparing
    // the returned pointers would say nothing.
    EXPECT_STREQ(Perfil("gerar_fisco_estoque", "SC"), "T");
    EXPECT_STREQ(Perfil("EXIGEPAF", "RJ"), "F");
}

} // namespace
