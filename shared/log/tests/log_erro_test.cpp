/*
 * Checks the error log against real files in a private folder reached through TMPDIR: its name,
 * the layout and encoding of its entries, and the exception raised when the folder is missing. The
 * fixture sets the folder up before each test, then restores TMPDIR and deletes it.
 */
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "shared/log/KVULogErro.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class LogErro : public ::testing::Test {
protected:
    void SetUp() override {
        char modelo[] = "/tmp/logerroXXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
        const char* antes = std::getenv("TMPDIR");
        // Copied before setenv, which may invalidate the pointer getenv returned.
        tmpAntes = antes ? antes : "";
        setenv("TMPDIR", pasta.c_str(), 1);
    }
    void TearDown() override {
        if (tmpAntes.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", tmpAntes.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }
    std::string pasta;
    std::string tmpAntes;
};

TEST_F(LogErro, FileIsNamedAfterTheProgram) {
    // Plain concatenation matches only while the executable's name has no extension, which
    // ChangeFileExt would replace.
    EXPECT_EQ(ArquivoLogErro(), pasta + "/" + ExecutableName() + ".LOG");
}

TEST_F(LogErro, EntriesAreCreatedThenAppended) {
    EXPECT_FALSE(FileExists(ArquivoLogErro()));
    GravaLogErro("Versão inválida", "RegistraAcesso:", "");
    GravaLogErro("segunda", "Erro", "Tela");
    const std::string bruto = ReadFileBytes(ArquivoLogErro());
    EXPECT_NE(bruto.find("Vers\xe3o"), std::string::npos); // Windows-1252 on disk
    const std::string texto = Win1252ToUtf8(bruto);
    ASSERT_EQ(texto.substr(0, 2), "\r\n");
    // The search starts at 2 to step over the line break that opens the entry.
    const auto fim1 = texto.find("\r\n", 2);
    const std::string cabecalho = texto.substr(2, fim1 - 2);
    // "dd/mm/yyyy hh:nn:ss-RegistraAcesso:-": an empty place leaves the header ending in "-"
    EXPECT_EQ(cabecalho.size(), 19u + 17u) << cabecalho;
    EXPECT_EQ(cabecalho.substr(19), "-RegistraAcesso:-");
    // The double line break is the end of the first entry followed by the one that opens the
    // second, so this also proves the append.
    EXPECT_NE(texto.find("-RegistraAcesso:-\r\nVersão inválida\r\n\r\n"), std::string::npos);
    EXPECT_NE(texto.find("-Erro-Tela\r\nsegunda\r\n"), std::string::npos);
}

TEST_F(LogErro, UnwritableFolderRaises) {
    setenv("TMPDIR", (pasta + "/falta").c_str(), 1);
    EXPECT_THROW(GravaLogErro("x", "y", ""), EInOutError);
}

} // namespace
