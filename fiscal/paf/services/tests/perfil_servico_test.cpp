/*
 * Runs the state profile service without a database connection and checks its answers, error
 * messages, generated table and log lines. Erro turns failures into text, so a wrong message and a
 * missing exception both show up as a failed comparison. The log test works in a folder of its own
 * and reads back only what a given call appended.
 */
#include "fiscal/paf/services/KVUServicoPerfilFiscora.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

namespace {

// Exceptions of other types pass through and fail the test; a call that does not throw gives a
// text no expected message matches.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem erro)";
}

TEST(ServicoPerfilFiscora, AnswersAndBlankArguments) {
    TServicoPerfilFiscora s;
    EXPECT_EQ(s.DBLojane(), nullptr);
    EXPECT_EQ(s.DBMiddleware(), nullptr);
    EXPECT_EQ(s.ConsultaPerfilEstado("RJ"), "");
    EXPECT_EQ(s.ConsultaPerfilEstado("SC"), "V");
    EXPECT_EQ(s.ConsultaPerfilEstado("PI"), "W");
    EXPECT_EQ(s.ConsultarFuncionalidadeEstado("gerar_fisco_estoque", "SC"), "T");
    EXPECT_EQ(s.ConsultarFuncionalidadeEstado("EXIGEPAF", "RJ"), "F");
    EXPECT_EQ(Erro([&] { s.ConsultarFuncionalidadeEstado("NAO_EXISTE", "RJ"); }),
              "Requisito/Funcionalidade não definido.");
    EXPECT_EQ(Erro([&] { s.ConsultaPerfilEstado("  "); }), "parâmetros inválidos.");
    EXPECT_EQ(Erro([&] { s.ConsultarFuncionalidadeEstado("EXIGEPAF", ""); }), "parâmetros inválidos.");
    EXPECT_EQ(Erro([&] { s.ConsultarFuncionalidadeEstado(" ", "SC"); }), "parâmetros inválidos.");
    // The state goes on untrimmed.
    EXPECT_EQ(Erro([&] { s.ConsultaPerfilEstado(" SC"); }), "Estado informado inválido.");
    EXPECT_EQ(Erro([&] { s.ConsultarFuncionalidadeEstado("XYZ", "TO"); }), "Requisito/Funcionalidade não definido.");
}

TEST(ServicoPerfilFiscora, WikiTableEqualsCheckedInText) {
    TServicoPerfilFiscora s;
    const auto tabela = s.GeraTabelaPerfilUFWiki();
    std::ifstream f(KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/tabela_perfil_uf.wiki", std::ios::binary);
    ASSERT_TRUE(f) << "arquivo de referência ausente";
    std::stringstream esperado;
    esperado << f.rdbuf();
    // Rows are joined with an LF after each one, the last included, so the checked-in text must
    // end its last row with LF too.
    std::string obtido;
    for (int i = 0; i < tabela->Count(); ++i)
        obtido += (*tabela)[i] + "\n";
    EXPECT_EQ(obtido, esperado.str());
}

// What the plain log gains while pAcao runs, in UTF-8.
std::string LogDurante(const std::function<void()>& pAcao) {
    const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
    std::error_code ec;
    // A log not yet created counts as size 0. The length before the call is the offset where the
    // new text starts, so lines of earlier calls are skipped.
    const auto antes = std::filesystem::exists(arquivo, ec) ? std::filesystem::file_size(arquivo, ec) : 0;
    pAcao();
    std::ifstream f(arquivo, std::ios::binary);
    f.seekg(static_cast<std::streamoff>(antes));
    std::stringstream s;
    s << f.rdbuf();
    return Win1252ToUtf8(s.str());
}

// The log lies below the working folder: a folder of the test's own keeps other test processes' lines out.
class PastaPropria {
public:
    PastaPropria() : anterior_(std::filesystem::current_path()) {
        std::string modelo = (std::filesystem::temp_directory_path() / "perfil_log_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so modelo holds the real folder name
        // afterwards.
        if (!mkdtemp(modelo.data()))
            throw std::runtime_error("mkdtemp");
        pasta_ = modelo;
        std::filesystem::current_path(pasta_);
    }
    ~PastaPropria() {
        // The overloads with an error_code report file system errors without throwing out of the
        // destructor. The old working folder comes back first, so the process is not left in a
        // removed one.
        std::error_code ec;
        std::filesystem::current_path(anterior_, ec);
        std::filesystem::remove_all(pasta_, ec);
    }

private:
    std::filesystem::path anterior_, pasta_;
};

TEST(ServicoPerfilFiscora, LogsStartErrorAndEnd) {
    // Declared first and so destroyed last: the folder goes only after the service.
    PastaPropria pasta;
    TServicoPerfilFiscora s;
    const std::string erro =
        LogDurante([&] { EXPECT_EQ(Erro([&] { s.ConsultaPerfilEstado("ZZ"); }), "Estado informado inválido."); });
    const auto inicio = erro.find("TServicoPerfilFiscora.ConsultaPerfilEstado - Início");
    const auto falha = erro.find("TServicoPerfilFiscora.ConsultaPerfilEstado - Erro: Estado informado inválido.");
    const auto fim = erro.find("TServicoPerfilFiscora.ConsultaPerfilEstado - Fim");
    ASSERT_NE(inicio, std::string::npos) << erro;
    ASSERT_NE(falha, std::string::npos) << erro;
    ASSERT_NE(fim, std::string::npos) << erro;
    // Positions in the text stand for time: the error lies between start and end, so the end is
    // logged even when the call throws.
    EXPECT_LT(inicio, falha);
    EXPECT_LT(falha, fim);

    // The log already holds the failed call above; only text added from here on is searched, so
    // its Erro line does not disturb the last check.
    const std::string certo = LogDurante([&] { s.ConsultarFuncionalidadeEstado("EXIGEPAF", "SC"); });
    EXPECT_NE(certo.find("TServicoPerfilFiscora.ConsultarPerfilEstado - Início"), std::string::npos) << certo;
    EXPECT_NE(certo.find("TServicoPerfilFiscora.ConsultarPerfilEstado - Fim"), std::string::npos) << certo;
    EXPECT_EQ(certo.find("Erro"), std::string::npos) << certo;
}

} // namespace
