#include "fiscal/edocs/sat/KVUVerificadorSAT.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/devices/tests/support/SATStandInTest.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>

using korvel::test::TSATStandIn;

namespace {

const std::string Dados = std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/sat/tests/data/";

std::string Erro(const std::function<void()>& pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(sem erro)";
}

// Three devices on the stand-in: 1 (C:\SAT), 2 (C:\D\SAT) and 3 (C:\E\SAT); the test runs in its folder.
class VerificadorSAT : public ::testing::Test {
protected:
    void SetUp() override {
        FAnterior = GetCurrentDir();
        ASSERT_EQ(::chdir(StandIn.Folder().c_str()), 0);
        // RaizUnidade makes drive paths lead into this folder, so C:\D\SAT\SAT.dll means the
        // library installed as D/SAT/SAT.dll.
        WriteFileBytes(StandIn.Folder() + "fiscora.ini", "[Caminhos]\nRaizUnidade=" + StandIn.Folder() + "\n");
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, (StandIn.Folder() + "fiscora.ini").c_str(), 1);
        TConfiguracaoFiscora::Recarrega();
        const char* pastas[] = {"", "D/", "E/"};
        for (int n = 0; n < 3; ++n) {
            Bibliotecas.push_back(StandIn.Install(std::string(pastas[n]) + "SAT/SAT.dll"));
            auto s = std::make_unique<TCfgSAT>();
            s->NumeroSerie = n + 1;
            s->CodigoAtivacao = "12345678";
            // Device 1 gets no extra folder; for n = 1 and n = 2 the index n - 1 picks D and E.
            // Bibliotecas[n] is thus the library of serial number n + 1.
            s->LocalDLL = std::string("C:\\") + (n == 0 ? "" : std::string(1, "DE"[n - 1]) + "\\") + "SAT\\SAT.dll";
            Sats.push_back(std::move(s));
        }
        verificador.ListaCfgSAT = &Sats;
    }
    void TearDown() override {
        ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
        TConfiguracaoFiscora::Recarrega();
        EXPECT_EQ(::chdir(FAnterior.c_str()), 0);
    }
    // Every device answers its status in that operating state (0 unblocked, 2 blocked by the taxpayer).
    void Estado(int pEstado) const {
        std::string campos = ReadFileBytes(Dados + "status_operacional.txt");
        // Drops the first five fields; the text after the last bar then gives way to the state.
        // With state 2, a|b|c|d|e|f|0 becomes f|2.
        for (int i = 0; i < 5; ++i)
            campos.erase(0, campos.find('|') + 1);
        campos = campos.substr(0, campos.rfind('|') + 1) + std::to_string(pEstado);
        StandIn.Scenario("status_campos=" + campos);
    }
    // The libraries asked for their status since the record held pDesde entries.
    std::vector<std::string> Perguntados(std::size_t pDesde = 0) const {
        // A test that notes the record's size before a call and passes it as pDesde leaves out the
        // earlier questions.
        std::vector<std::string> r;
        const auto chamadas = StandIn.Calls();
        for (std::size_t i = pDesde; i < chamadas.size(); ++i)
            if (chamadas[i].Start && chamadas[i].Function == "ConsultarStatusOperacional")
                r.push_back(chamadas[i].Library);
        return r;
    }
    static std::string Log() {
        const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
        // The log is converted from Windows-1252 so that accented UTF-8 literals can be found in
        // it. A log not yet written reads as empty text.
        return FileExists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : std::string();
    }

    TSATStandIn StandIn;
    std::vector<std::string> Bibliotecas;
    TListaCfgSAT Sats;
    TVerificadorSAT verificador;

private:
    std::string FAnterior;
};

} // namespace

// While the devices are blocked, the search goes through all active ones, 1 and 3, before it
// answers false. Once they are unblocked, the first good answer ends it.
TEST_F(VerificadorSAT, ConsultaSATAtivoAsksOnlyTheActiveDevices) {
    Sats[1]->Ativo = false;
    Estado(2);
    EXPECT_FALSE(verificador.ConsultaSATAtivo());
    EXPECT_EQ(Perguntados(), (std::vector<std::string>{Bibliotecas[0], Bibliotecas[2]}));

    Estado(0);
    std::size_t antes = StandIn.Calls().size();
    EXPECT_TRUE(verificador.ConsultaSATAtivo());
    EXPECT_EQ(Perguntados(antes), (std::vector<std::string>{Bibliotecas[0]}));

    for (auto& s : Sats)
        s->Ativo = false;
    // With no active device, no library may be called at all.
    antes = StandIn.Calls().size();
    EXPECT_FALSE(verificador.ConsultaSATAtivo());
    EXPECT_EQ(StandIn.Calls().size(), antes);
    verificador.ListaCfgSAT = nullptr;
    EXPECT_FALSE(verificador.ConsultaSATAtivo());
}

TEST_F(VerificadorSAT, ConsultaStatusOperacionalSATRefusesInactiveAndUnknownDevices) {
    Estado(0);
    Sats[1]->Ativo = false;
    const auto s = verificador.ConsultaStatusOperacionalSAT(3);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->SATDesbloqueado);
    EXPECT_EQ(Perguntados(), (std::vector<std::string>{Bibliotecas[2]}));

    // Inactive and unregistered serial numbers are refused before any library call, so the record
    // must not grow.
    const std::size_t antes = StandIn.Calls().size();
    EXPECT_EQ(Erro([&] { verificador.ConsultaStatusOperacionalSAT(2); }), "SAT \"2\" está desativado.");
    EXPECT_EQ(Erro([&] { verificador.ConsultaStatusOperacionalSAT(7); }), "SAT \"7\" não cadastrado.");
    EXPECT_EQ(StandIn.Calls().size(), antes);
    EXPECT_NE(Log().find("Erro em ConsultaStatusOperacionalSAT: SAT \"7\" não cadastrado."), std::string::npos);

    // A device library that is not there: the failure is logged and raised.
    Sats[0]->LocalDLL = "C:\\X\\SAT.dll";
    // Device 3 is still active and unblocked, yet the failure at device 1 is not skipped over: it
    // ends the search.
    const std::string erro = Erro([&] { verificador.ConsultaSATAtivo(); });
    EXPECT_NE(erro, "(sem erro)");
    EXPECT_NE(Log().find("Erro em ConsultaSATAtivo: " + erro), std::string::npos);
}
