/*
 * Exercises the two number sources of the vault, note counters per branch and series and batch
 * counters per model, branch and series, against a real database. Services mostly open their own
 * connections from the fixture's local data, while the fixture's connection prepares and inspects
 * rows and must be committed in between so that it holds no locks. Note counters have to be set
 * before they give numbers; batch counters start by themselves. Forked processes and threads then
 * compete for one counter, and the sorted numbers show whether any was lost or given twice.
 */
#include "fiscal/edocs/vault/KVUServicoConsultaProximoCodigoGuarda.h"
#include "fiscal/edocs/vault/KVUServicoProximoLote.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/GuardaTeste.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each child process waits for the start, runs pFilho on connections of its own and writes its numbers to a pipe;
// every number of every child, with each child's success checked.
std::vector<int> NumerosDeProcessos(int pProcessos, const std::function<std::vector<int>()>& pFilho) {
    // canal carries numbers from the children to the parent; largada carries the start signal the
    // other way.
    int canal[2], largada[2];
    EXPECT_EQ(::pipe(canal), 0);
    EXPECT_EQ(::pipe(largada), 0);
    std::vector<pid_t> filhos;
    for (int p = 0; p < pProcessos; ++p) {
        const pid_t pid = ::fork();
        EXPECT_GE(pid, 0);
        if (pid == 0) {
            ::close(canal[0]);
            ::close(largada[1]);
            char c = 0;
            // Blocks until the parent sends a byte. End of file, as when the parent is gone, gives
            // 0 and counts as a failure.
            int falhas = ::read(largada[0], &c, 1) == 1 ? 0 : 1;
            try {
                // An int is far below the size up to which a pipe write is atomic, so numbers of
                // several children never mix their bytes.
                for (const int n : pFilho())
                    falhas += ::write(canal[1], &n, sizeof n) == sizeof n ? 0 : 1;
            } catch (const std::exception&) {
                // An exception must not travel into the test runner's copy inside the child; it
                // becomes the exit status. Leaving through _exit skips destructors and exit
                // handlers, which would otherwise act on the connection inherited from the parent.
                falhas = 1;
            }
            ::_exit(falhas == 0 ? 0 : 1);
        }
        filhos.push_back(pid);
    }
    ::close(canal[1]);
    ::close(largada[0]);
    // all of them at once
    const std::string partida(static_cast<size_t>(pProcessos), 'x');
    // One byte for each child: 8 processes need 8 bytes. A child that is late to its read still
    // finds its byte in the pipe.
    EXPECT_EQ(::write(largada[1], partida.data(), partida.size()), static_cast<ssize_t>(partida.size()));
    ::close(largada[1]);
    std::vector<int> numeros;
    int n = 0;
    // End of file comes once all children have exited, and only because the parent closed its own
    // writing end above. Reading before waitpid keeps a child from hanging on a full pipe.
    while (::read(canal[0], &n, sizeof n) == sizeof n)
        numeros.push_back(n);
    ::close(canal[0]);
    for (const pid_t pid : filhos) {
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    }
    // Arrival order depends on scheduling, so callers compare sorted numbers.
    std::sort(numeros.begin(), numeros.end());
    return numeros;
}

// The text of the exception raised by f, or "(nada)" when there was none.
template <class F> std::string Mensagem(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nada)";
}

// A migrated store, the local data of its vault, the middleware's local settings and a settings file of
// the library of the test's own.
class NumeracaoGuarda : public GuardaTeste {
protected:
    void SetUp() override {
        GuardaTeste::SetUp();
        local.host = db.Host() + ":" + db.Port();
        local.database = db.Name();
        local.usuario = db.User();
        // SetIni hands back the settings it replaces; they are kept so that TearDown can put them
        // back.
        anterior = GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());
        ConfiguraLiberacao("");
    }
    void TearDown() override {
        GetMiddleware().SetIni(std::move(anterior));
        if (ambiente.empty())
            ::unsetenv(VariavelConfiguracaoFiscora);
        else
            ::setenv(VariavelConfiguracaoFiscora, ambiente.c_str(), 1);
    }

    // The library's settings with the release code given ("" leaves the key out).
    void ConfiguraLiberacao(const std::string& codigo) {
        const std::string texto =
            codigo.empty() ? "[Middleware]\n" : "[Middleware]\nChaveLiberacaoNumeracao=" + codigo + "\n";
        WriteFileBytes(ini.Path(), texto);
        ::setenv(VariavelConfiguracaoFiscora, ini.Path().c_str(), 1);
    }
    // The vault DAO leaves a transaction open on the fixture's connection; it would hold off the table
    // lock of the services on their own connections.
    void Confirma() {
        // A commit and not a rollback, because rows prepared by a test must become visible to
        // services on other connections.
        if (con->InTransaction())
            con->Commit();
    }
    void Executa(const std::string& sql) {
        Exec(sql);
        Confirma();
    }
    // A service on a connection of its own.
    std::unique_ptr<TServicoConsultaProximoCodigoGuarda> Servico() {
        return std::make_unique<TServicoConsultaProximoCodigoGuarda>(nullptr, &local);
    }
    // The counter as stored: "<ultcod>/<confirmado>", or "" without a row.
    std::string Contador(const std::string& codfil, const std::string& codser) {
        // Compares the key exactly as stored, so callers pass the padded branch "001" and not "1".
        const std::string t = Texto("SELECT numnot_ultcod || '/' || numnot_confirmado FROM numeronota WHERE "
                                    "numnot_codfil = '" +
                                    codfil + "' AND numnot_codser = '" + codser + "'");
        Confirma();
        return t;
    }

    TIniGuardaLocal local;
    std::unique_ptr<TIniMiddleware> anterior;
    TTempFile ini{"fiscora", ".ini"};
    // Read while the fixture is constructed, before SetUp redirects the variable, so TearDown can
    // restore the value found.
    std::string ambiente = std::getenv(VariavelConfiguracaoFiscora) ? std::getenv(VariavelConfiguracaoFiscora) : "";
};

TEST_F(NumeracaoGuarda, ConfirmedCountersHandOutConsecutiveBlocksAndNeverMoveBackwards) {
    auto s = Servico();
    // A counter that does not exist answers 0 instead of raising; callers must not take 0 for a
    // note number.
    EXPECT_EQ(s->GetProximaNota("1", "1", 1), 0);
    EXPECT_EQ(s->GetUltimaNota("001", "1"), 0);

    // The stored number is the last one used, so 100 makes 101 the next. Blanks around branch and
    // series are dropped and the branch is padded to three digits.
    const TRetorno r = s->SetProximaNota(" 1", "1 ", 100);
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(r.Mensagem, "OK");
    EXPECT_EQ(Contador("001", "1"), "100/T");
    // "1" and "001" are one counter.
    EXPECT_EQ(s->GetProximaNota("001", "1", 1), 101);
    EXPECT_EQ(s->GetProximaNota("1", "1", 1), 102);
    // A block is returned by its first number: 5 notes from 103 run to 107, where the counter then
    // stands.
    EXPECT_EQ(s->GetProximaNota("01", "1", 5), 103);
    EXPECT_EQ(s->GetUltimaNota("1", "1"), 107);

    // A lower number is answered with OK yet changes nothing; the caller cannot tell from the
    // result that the counter stayed at 107.
    const TRetorno menor = s->SetProximaNota("1", "1", 50);
    EXPECT_EQ(menor.Tipo, tfOk);
    EXPECT_EQ(menor.Mensagem, "OK");
    EXPECT_EQ(Contador("001", "1"), "107/T");
    EXPECT_EQ(s->SetProximaNota("001", "1", 300).Tipo, tfOk);
    EXPECT_EQ(s->GetProximaNota("1", "1", 1), 301);
    // Another series is another counter.
    EXPECT_EQ(s->GetProximaNota("1", "2", 1), 0);
}

TEST_F(NumeracaoGuarda, ACounterBelowTheVaultsHighestNoteIsRefusedUnlessBetaOrTheReleaseCodeAllowIt) {
    Guardada(200); // branch 001, series 1
    Confirma();
    const struct {
        const char* caso;
        bool beta;
        // The release code goes to the library's settings file and chave to the middleware's local
        // settings. The check is lifted when both are equal and not empty, or by beta mode alone.
        const char* liberacao;
        const char* chave;
        bool aceita;
    } casos[] = {
        {"without a release code", false, "", "LIB-77", false},
        {"an empty release code never matches, not even an empty key", false, "", "", false},
        {"a release code other than the key", false, "LIB-77", "OUTRA", false},
        {"the comparison is exact", false, "LIB-77", "lib-77", false},
        {"the key equals the release code", false, "LIB-77", "LIB-77", true},
        {"beta mode", true, "", "", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Removes the counter an accepted case left, so each case meets only the stored note 200
        // when it asks for 150.
        Executa("DELETE FROM numeronota");
        GetMiddleware().Ini()->VersaoBeta = c.beta;
        GetMiddleware().Ini()->Chave = c.chave;
        ConfiguraLiberacao(c.liberacao);
        const TRetorno r = Servico()->SetProximaNota("1", "1", 150);
        if (c.aceita) {
            EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
            EXPECT_EQ(Contador("001", "1"), "150/T");
        } else {
            EXPECT_EQ(r.Tipo, tfErro);
            EXPECT_EQ(r.Mensagem, "Erro ao inserir próxima nota: Número de nota informado menor que a última nota "
                                  "emitida para essa Filial/Série [001/1]");
            EXPECT_EQ(Contador("001", "1"), ""); // the counter made for the check went with the rollback
        }
    }
    // The highest note itself and other series pass.
    GetMiddleware().Ini()->VersaoBeta = false;
    ConfiguraLiberacao("");
    Executa("DELETE FROM numeronota");
    // Equal to the highest note is allowed, since the next number given is then 201. Series 2 has
    // no notes, so 5 passes there.
    EXPECT_EQ(Servico()->SetProximaNota("1", "1", 200).Tipo, tfOk);
    EXPECT_EQ(Servico()->SetProximaNota("1", "2", 5).Tipo, tfOk);
    // Without local settings the check runs.
    auto semIni = GetMiddleware().SetIni(nullptr);
    // The counter already stands at 200, yet 199 is an error and not the silent OK a lower number
    // gets when the vault holds no higher note.
    EXPECT_EQ(Servico()->SetProximaNota("1", "1", 199).Tipo, tfErro);
    GetMiddleware().SetIni(std::move(semIni));
}

TEST_F(NumeracaoGuarda, BadInputGivesItsTextWithTheOperationsPrefix) {
    auto s = Servico();
    const struct {
        const char* filial;
        const char* serie;
        int quantidade;
        const char* texto;
    } reservas[] = {
        {"", "1", 1, "Filial não informada."},
        {"   ", "1", 1, "Filial não informada."},
        {"1", " ", 1, "Série não informada."},
        {"1", "1", 0, "Quantidade de notas deve ser maior que zero."},
        {"1", "1", -3, "Quantidade de notas deve ser maior que zero."},
    };
    for (const auto& c : reservas) {
        SCOPED_TRACE(c.texto);
        // GetProximaNota and GetUltimaNota raise their errors, whereas SetProximaNota and
        // ZerarNumeroNota return them as tfErro. Callers have to handle both ways.
        EXPECT_EQ(Mensagem([&] { s->GetProximaNota(c.filial, c.serie, c.quantidade); }),
                  std::string("Erro ao consultar próxima nota: ") + c.texto);
    }
    EXPECT_EQ(Mensagem([&] { s->GetUltimaNota("1", ""); }), "Erro ao consultar última nota: Série não informada.");

    TRetorno r = s->SetProximaNota("", "1", 10);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem, "Erro ao inserir próxima nota: Filial não informada.");
    r = s->SetProximaNota("1", "1", -1);
    EXPECT_EQ(r.Mensagem, "Erro ao inserir próxima nota: Número da nota deve ser maior ou igual à zero.");
    // Zero is a valid setting and means that nothing was used yet; the block taken at the end of
    // this test therefore starts at 1.
    EXPECT_EQ(s->SetProximaNota("1", "1", 0).Tipo, tfOk);
    // the counter holds three characters: a longer series or branch is refused, not cut and then missed
    r = s->SetProximaNota("1", "1234", 10);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem, "Erro ao inserir próxima nota: Série informada tem mais de 3 caracteres: 1234.");
    EXPECT_EQ(s->SetProximaNota("1001", "1", 10).Mensagem,
              "Erro ao inserir próxima nota: Filial informada tem mais de 3 caracteres: 1001.");
    // Also rules out a row stored under the cut series "123".
    EXPECT_EQ(Inteiro("SELECT count(*) FROM numeronota WHERE numnot_codser LIKE '123%'"), 0);
    r = s->ZerarNumeroNota(" ");
    EXPECT_EQ(r.Tipo, tfErro);
    // The text repeats the branch as it was given, here a single blank, hence the two spaces
    // before the colon.
    EXPECT_EQ(r.Mensagem, "Erro ao zerar numeração de nota da Filial  : Filial não informada.");
    // The service still works after its failures.
    EXPECT_EQ(s->GetProximaNota("1", "1", 2), 1);
}

TEST_F(NumeracaoGuarda, ZerarNumeroNotaTakesTheBranchAsGiven) {
    auto s = Servico();
    ASSERT_EQ(s->SetProximaNota("1", "1", 10).Tipo, tfOk);
    ASSERT_EQ(s->SetProximaNota("1", "2", 20).Tipo, tfOk);
    ASSERT_EQ(s->SetProximaNota("2", "1", 30).Tipo, tfOk);

    // Unlike the other operations, the reset does not pad the branch: "1" matches no stored row,
    // and the answer is still OK.
    TRetorno r = s->ZerarNumeroNota("1");
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(r.Mensagem, "OK");
    EXPECT_EQ(Contador("001", "1"), "10/T");

    r = s->ZerarNumeroNota("001");
    EXPECT_EQ(r.Mensagem, "OK");
    // A reset clears every series of the branch and marks it unconfirmed instead of deleting it.
    // GetProximaNota then gives 0 until the counter is set again, as it does for a missing row.
    EXPECT_EQ(Contador("001", "1"), "0/F");
    EXPECT_EQ(Contador("001", "2"), "0/F");
    EXPECT_EQ(Contador("002", "1"), "30/T");
    EXPECT_EQ(s->GetProximaNota("1", "1", 1), 0);
    // Set again, the counter is confirmed again.
    ASSERT_EQ(s->SetProximaNota("1", "1", 5).Tipo, tfOk);
    EXPECT_EQ(s->GetProximaNota("1", "1", 1), 6);
}

TEST_F(NumeracaoGuarda, OnALentConnectionTheTransactionIsTheLenders) {
    // The service finds a transaction already open on the lent connection and works inside it. 41
    // after 40 shows that it sees its own uncommitted write.
    con->StartTransaction();
    TServicoConsultaProximoCodigoGuarda s(con.get(), &local);
    EXPECT_EQ(s.SetProximaNota("1", "1", 40).Tipo, tfOk);
    EXPECT_EQ(s.GetProximaNota("1", "1", 1), 41);
    EXPECT_TRUE(con->InTransaction());
    con->Rollback(); // nothing was committed by the service
    EXPECT_EQ(Contador("001", "1"), "");
}

// Each child process reserves blocks on a connection of its own and writes their first numbers to a pipe.
TEST_F(NumeracaoGuarda, ProcessesReservingBlocksOnOneCounterReceiveDisjointBlocks) {
    ASSERT_EQ(Servico()->SetProximaNota("1", "1", 100).Tipo, tfOk);
    // 8 processes take 5 blocks of 10, 400 numbers in all. The first numbers must be 101, 111 and
    // so on up to 491, and the counter must end at 500.
    constexpr int Processos = 8, Blocos = 5, Tamanho = 10;
    const std::vector<int> primeiras = NumerosDeProcessos(Processos, [&] {
        // Built inside the child, after the fork, so that no database connection is shared between
        // processes.
        TServicoConsultaProximoCodigoGuarda s(nullptr, &local);
        std::vector<int> r;
        for (int b = 0; b < Blocos; ++b)
            r.push_back(s.GetProximaNota("001", "1", Tamanho));
        return r;
    });

    // Stops here on a wrong count, as the comparison by position below would then say little.
    ASSERT_EQ(primeiras.size(), static_cast<size_t>(Processos * Blocos));
    for (size_t i = 0; i < primeiras.size(); ++i)
        EXPECT_EQ(primeiras[i], 101 + static_cast<int>(i) * Tamanho);
    EXPECT_EQ(Contador("001", "1"), std::to_string(100 + Processos * Blocos * Tamanho) + "/T");
}

TEST_F(NumeracaoGuarda, BatchNumbersStartAtOneAndThreadsReceiveDistinctNumbers) {
    TServicoProximoLote s(&local);
    // No counter was set before: the first request creates it and gives 1. The model is part of
    // the key too, so mdNFe below starts again at 1.
    EXPECT_EQ(s.GetNumeroLote(TEnumModeloDocumento::mdNFSe, "001", "1"), 1);
    EXPECT_EQ(s.GetNumeroLote(TEnumModeloDocumento::mdNFSe, "001", "1"), 2);
    // Branch and series as given: "1" is not "001".
    EXPECT_EQ(s.GetNumeroLote(TEnumModeloDocumento::mdNFSe, "1", "1"), 1);
    EXPECT_EQ(s.GetNumeroLote(TEnumModeloDocumento::mdNFe, "001", "1"), 1);

    constexpr int Linhas = 8;
    std::vector<int> numeros;
    std::mutex trava;
    std::vector<std::thread> linhas;
    for (int i = 0; i < Linhas; ++i)
        linhas.emplace_back([&] {
            // A libpq connection must not be used by two threads at once, so each thread has a
            // service of its own.
            TServicoProximoLote proprio(&local);
            const int n = proprio.GetNumeroLote(TEnumModeloDocumento::mdNFCe, "002", "9");
            // The lock covers only the shared vector. The number is taken before it, so the
            // requests themselves can overlap.
            std::lock_guard<std::mutex> t(trava);
            numeros.push_back(n);
        });
    for (auto& t : linhas)
        t.join();
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Processes creating the same batch counter at once: the store's unique counter decides, every number is distinct.
TEST_F(NumeracaoGuarda, ProcessesTakingTheFirstBatchNumbersReceiveDistinctNumbers) {
    constexpr int Processos = 6, Lotes = 3;
    const std::vector<int> numeros = NumerosDeProcessos(Processos, [&] {
        TServicoProximoLote s(&local);
        std::vector<int> r;
        for (int i = 0; i < Lotes; ++i)
            r.push_back(s.GetNumeroLote(TEnumModeloDocumento::mdNFe, "003", "7"));
        return r;
    });
    // 6 processes with 3 numbers each must give exactly 1 to 18. A gap would be a number lost
    // while the counter was being created, a repeat one given twice.
    std::vector<int> esperados(Processos * Lotes);
    std::iota(esperados.begin(), esperados.end(), 1);
    EXPECT_EQ(numeros, esperados);
}

TEST_F(NumeracaoGuarda, TheBatchServiceRefusesALentConnectionAndMissingVaultData) {
    // Refused at construction even though the local data is valid, so batch numbers are not taken
    // inside a caller's transaction. Missing local data is refused at the same point.
    EXPECT_EQ(Mensagem([&] { TServicoProximoLote s(con.get(), &local); }),
              "Método Create passando conexão de banco não pode ser utilizada.");
    EXPECT_EQ(Mensagem([&] { TServicoProximoLote s(nullptr); }),
              "Dados de conexão com Banco de Dados da Guarda não inicializado. [TServicoMiddleware]");
}

TEST_F(NumeracaoGuarda, AFailedBatchReservationIsLoggedAndRaised) {
    TServicoProximoLote s(&local);
    // Committed by Executa, so the service's own connection finds the table gone and does not wait
    // for the lock of the drop.
    Executa("DROP TABLE numerolote CASCADE");
    const std::string erro = Mensagem([&] { s.GetNumeroLote(TEnumModeloDocumento::mdNFSe, "001", "1"); });
    // The database's own error, which names the missing table, has to reach the caller, and the
    // log must hold the same text behind its prefix.
    EXPECT_NE(erro.find("numerolote"), std::string::npos) << erro;
    EXPECT_NE(LogAplicacao().find("TServicoProximoLote.GetNumeroLote - Erro ao gerar próximo lote: " + erro),
              std::string::npos);
}

} // namespace
