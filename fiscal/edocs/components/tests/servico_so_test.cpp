/*
 * Tests TServicoSO against real CUPS schedulers: listing and validating printers, refusing those
 * that print to a file, and installing a missing queue from a print server. The fixture points
 * libcups at a local scheduler and writes a fiscora.ini that names the print server or leaves it
 * out. Failures are reported through return values and a log, so many tests read both. The
 * schedulers outlive a single test, which is why the queue a test may install is removed
 * afterwards.
 */
#include "fiscal/edocs/components/KVUServicoSO.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/CupsTestScheduler.h"
#include "shared/base/KVUFuncoes.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace korvel::test;

namespace {

// Takes a copy, so the caller's list keeps its order; sorting lets two listings be compared
// whatever order the scheduler gives.
std::vector<std::string> Ordenadas(std::vector<std::string> pNomes) {
    std::sort(pNomes.begin(), pNomes.end());
    return pNomes;
}

// The workstation is the private "local" scheduler; fiscora.ini and the plain log are the test's own.
class TServicoSOCups : public ::testing::Test {
protected:
    void SetUp() override {
        FAnterior = std::filesystem::current_path();
        std::filesystem::current_path(FPasta.Path());
        FIni = FPasta.Path() + "fiscora.ini";
        setenv("KORVEL_FISCORA_SETTINGS", FIni.c_str(), 1);
        UsaServidor(Schedulers().Local);
        Configura("");
    }
    void TearDown() override {
        // Runs after failed tests too, so a REMOTA queue left half way cannot make a later test
        // find it already installed.
        CupsRemoveQueue(Schedulers().Local, "REMOTA");
        unsetenv("KORVEL_FISCORA_SETTINGS");
        std::filesystem::current_path(FAnterior);
    }
    static const CupsSchedulers& Schedulers() { return CupsSchedulers::Get(); }
    static void UsaServidor(const std::string& pServidor) {
        // libcups keeps its current server per thread, so changing the variable alone could leave
        // the former one in use.
        setenv("CUPS_SERVER", pServidor.c_str(), 1);
        cupsSetServer(nullptr); // read CUPS_SERVER again
    }
    // [Impressao] with the print server (none when empty) and a short wait.
    void Configura(const std::string& pServidor) {
        // Truncates the file, so a second call replaces the server set by SetUp.
        std::ofstream ini(FIni, std::ios::trunc);
        ini << "[Impressao]\r\n";
        if (!pServidor.empty())
            ini << "ServidorImpressao=" << pServidor << "\r\n";
        // Ten attempts with pauses of 200 ms keep the waiting to about two seconds.
        ini << "TentativasInstalacao=10\r\nPausaInstalacaoMs=200\r\n";
    }
    std::string Log() {
        // The log is stored in Windows-1252 and converted so that accented literals in the tests
        // match. A log not yet created reads as empty.
        const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
        return std::filesystem::exists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : "";
    }

    TTempDirectory FPasta{"servicoso"};
    std::filesystem::path FAnterior;
    std::string FIni;
};

} // namespace

TEST_F(TServicoSOCups, InstalledQueues) {
    std::vector<std::string> nomes;
    for (const auto& impressora : TServicoSO::ConsultaImpressora())
        nomes.push_back(impressora->Nome);
    // nomes is not sorted here, so the service itself has to return the names in order.
    EXPECT_EQ(nomes, Ordenadas(CupsQueues(Schedulers().Local)));
    EXPECT_EQ(Ordenadas(nomes), (std::vector<std::string>{"ARQUIVO", "BOBINA"}));

    EXPECT_TRUE(TServicoSO::ImpressoraValida("bobina"));
    EXPECT_FALSE(TServicoSO::ImpressoraValida("  "));
    EXPECT_FALSE(TServicoSO::ImpressoraValida("NENHUMA"));
    EXPECT_NE(Log().find("Impressora: \"NENHUMA\" não localizada!"), std::string::npos);
}

TEST_F(TServicoSOCups, AQueueThatPrintsOnNoPaperIsRefused) {
    EXPECT_FALSE(TServicoSO::ImpressoraComPortaVirtual("BOBINA"));
    EXPECT_EQ(TServicoSO::GetNomeImpressoraValida("BOBINA", "ARQUIVO"), "BOBINA");
    // The first choice is refused and there is no second one, so the result is empty.
    EXPECT_EQ(TServicoSO::GetNomeImpressoraValida("ARQUIVO", ""), "");
    EXPECT_NE(Log().find("Impressora \"ARQUIVO\" está definida na porta Virtual \"file: - Impressão em arquivo\"."),
              std::string::npos);
}

TEST_F(TServicoSOCups, BlankNamesNeverReachThePrintSystem) {
    UsaServidor("127.0.0.1:1"); // nothing listens there: any request would fail and be logged
    EXPECT_EQ(TServicoSO::GetNomeImpressoraValida("", "  "), "");
    EXPECT_EQ(Log(), "");
    // Uses the same dead server with a real name. That this failure is logged gives the empty log
    // above its meaning: no request was made.
    EXPECT_FALSE(TServicoSO::ImpressoraValida("BOBINA"));
    EXPECT_NE(Log().find("Erro ao validar impressora: BOBINA\r\n"), std::string::npos);
}

// An unknown name leads to an installation attempt, which ends at the missing server setting and
// leaves the queues as they were.
TEST_F(TServicoSOCups, WithoutAPrintServerNothingIsInstalled) {
    const auto antes = Ordenadas(CupsQueues(Schedulers().Local));
    EXPECT_EQ(TServicoSO::GetNomeImpressoraValida("REMOTA", ""), "");
    EXPECT_EQ(Ordenadas(CupsQueues(Schedulers().Local)), antes);
    EXPECT_NE(Log().find("Erro ao instalar impressora: REMOTA\r\nServidor de impressão não configurado."),
              std::string::npos);
}

TEST_F(TServicoSOCups, AMissingQueueIsInstalledFromThePrintServer) {
    Configura(Schedulers().Servidor);
    // The second choice, BOBINA, exists but is not used, because the installation of the first
    // succeeds.
    EXPECT_EQ(TServicoSO::GetNomeImpressoraValida("REMOTA", "BOBINA"), "REMOTA");
    EXPECT_EQ(CupsDeviceUri(Schedulers().Local, "REMOTA"), "ipp://" + Schedulers().Servidor + "/printers/REMOTA");
    EXPECT_TRUE(TServicoSO::ImpressoraValida("REMOTA"));

    // a job of the new queue reaches the print server
    const auto antes = CupsJobs(Schedulers().Servidor, "REMOTA").size();
    CupsPrintRaw(Schedulers().Local, "REMOTA", "teste de impressão\n");
    auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Delivery between the schedulers takes time, so this polls every 100 ms for up to 30 seconds.
    // On a timeout the comparison below fails.
    while (CupsJobs(Schedulers().Servidor, "REMOTA").size() == antes && std::chrono::steady_clock::now() < fim)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(CupsJobs(Schedulers().Servidor, "REMOTA").size(), antes + 1);
}

TEST_F(TServicoSOCups, ANameThePrintSystemCannotTakeIsRefusedBeforeAnyRequest) {
    // With a print server configured, a refusal cannot be put down to the missing setting.
    Configura(Schedulers().Servidor);
    const auto antes = Ordenadas(CupsQueues(Schedulers().Local));
    for (const char* nome : {"A/B", "A B", "A#B", "A\\B"}) {
        EXPECT_FALSE(TServicoSO::InstalarImpressora(nome)) << nome;
        // The log grows through the loop, so the searched text includes the name to avoid matching
        // an earlier entry.
        EXPECT_NE(Log().find(std::string("Erro ao instalar impressora: ") + nome + "\r\nNome de impressora inválido."),
                  std::string::npos)
            << nome;
    }
    // One character more than the 127 that CUPS allows in a queue name.
    EXPECT_FALSE(TServicoSO::InstalarImpressora(std::string(128, 'A')));
    EXPECT_FALSE(TServicoSO::InstalarImpressora(" "));
    EXPECT_NE(Log().find("Erro ao instalar impressora:  \r\nNome da impressora não informado!"), std::string::npos);
    EXPECT_EQ(Ordenadas(CupsQueues(Schedulers().Local)), antes);
}
