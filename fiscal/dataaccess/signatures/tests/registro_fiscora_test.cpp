/*
 * Checks the connection hash, the Windows-1252 forms of the user and computer names, and the
 * message routine of the fiscora namespace. Expected hashes are computed here with OpenSSL from
 * the key in the development settings. The message tests compare three results of one call: the
 * returned button, the request handed to an answerer, and what was added to the error log. Their
 * fixture moves TMPDIR to a new folder for each test.
 */
#include "fiscal/dataaccess/signatures/KVUMensagemFiscora.h"
#include "fiscal/dataaccess/signatures/tests/support/AssinadorLinhas.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "shared/log/KVULogErro.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace korvel::test;

// Calls OpenSSL directly, so the expected value does not come from the routine under test. The 16
// digest bytes give 32 digits, high half first: 0xAF becomes "AF".
std::string Md5Maiusculo(const std::string& bytes) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (unsigned int i = 0; i < n; ++i) {
        s += hex[d[i] >> 4];
        s += hex[d[i] & 15];
    }
    return s;
}

TEST(RegistroFiscora, ConnectionHashIsTheMd5OfTheIdAndTheDefaultKey) {
    // The settings have to be in place before the first hash, because the expected value uses the
    // CHAVE0 of that same file.
    UsaChavesDesenvolvimento();
    for (int id : {0, 7, 123456789, 999999998})
        EXPECT_EQ(CalculaHashConexao(id, PerfilFiscora()), Md5Maiusculo(std::to_string(id) + ChaveDesenvolvimento()))
            << id;
}

TEST(RegistroFiscora, AnsiNamesAreTheWindows1252BytesOfTheNames) {
    EXPECT_EQ(ObtemUsuarioWindowsAnsi(), Utf8ToWin1252(ObtemUsuarioWindows()));
    EXPECT_EQ(ObtemNomeComputadorAnsi(), Utf8ToWin1252(ObtemNomeComputador()));
    // Two empty names would satisfy the comparison above, so the name must also have content.
    EXPECT_FALSE(ObtemNomeComputadorAnsi().empty());
}

class MensagemFiscora : public ::testing::Test {
protected:
    void SetUp() override {
        char modelo[] = "/tmp/mensagemXXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
        setenv("TMPDIR", pasta.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TMPDIR");
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }
    // Decoded to UTF-8 so that accented literals of this source can be searched for. A log not yet
    // created counts as empty.
    std::string Log() const {
        return FileExists(ArquivoLogErro()) ? Win1252ToUtf8(ReadFileBytes(ArquivoLogErro())) : std::string();
    }
    std::string pasta;
};

TEST_F(MensagemFiscora, WithoutAnAnswererTheFirstButtonComesBack) {
    // Types 3 and 4 answer Yes, the rest OK, and type 0 alone writes to the log. Type 9, beyond
    // the run from 0 to 5, must behave as a plain OK box.
    const struct {
        int tipo;
        int botao;
        bool registra;
    } casos[] = {{0, idOK, true},   {1, idOK, false}, {2, idOK, false}, {3, idYes, false},
                 {4, idYes, false}, {5, idOK, false}, {9, idOK, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        // The log grows over the cases, so each one compares its size before and after instead of
        // its content.
        const std::string antes = Log();
        EXPECT_EQ(fiscora::ExibeMensagem("Falha na exportação", "Fiscora", c.tipo, "Exporta"), c.botao);
        EXPECT_EQ(Log().size() > antes.size(), c.registra);
    }
    EXPECT_NE(Log().find("-Fiscora-Exporta\r\nFalha na exportação\r\n"), std::string::npos);
}

TEST_F(MensagemFiscora, AnAnswerersReplyComesBackAndTextsAreCut) {
    std::vector<TMessageRequest> caixas;
    // Declared after caixas, so the scope ends before the vector its lambda writes to is
    // destroyed.
    TMessageAnswererScope respondente([&](const TMessageRequest& r) {
        caixas.push_back(r);
        return idNo;
    });
    // No is not the first button, so this result can only be the answerer's reply and not the
    // fallback.
    EXPECT_EQ(fiscora::ExibeMensagem("Continuar?", "Fiscora", 3), idNo);
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].Icon, miQuestion);
    EXPECT_EQ(caixas[0].Buttons, mbYesNo);
    EXPECT_EQ(Log(), "");

    // Both texts exceed the limit, 5000 and 4100 characters against 4096. The log must hold a run
    // of exactly 4096 x, which shows that the cut applies there as well as in the box.
    fiscora::ExibeMensagem(std::string(5000, 'x'), std::string(4100, 'c'), 0);
    ASSERT_EQ(caixas.size(), 2u);
    EXPECT_EQ(caixas[1].Text.size(), 4096u);
    EXPECT_EQ(caixas[1].Caption.size(), 4096u);
    EXPECT_NE(Log().find("\r\n" + std::string(4096, 'x') + "\r\n"), std::string::npos);
    EXPECT_EQ(Log().find(std::string(4097, 'x')), std::string::npos);
}

} // namespace
