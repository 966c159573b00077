/*
 * Checks how a version is read out of a program file, using this test program as the sample. The
 * macro below puts a known version record into the executable, and the tests read it back through
 * its path. For other numbers, CopiaComVersao patches the record in a copy of the file, which the
 * calling test deletes. Files without a record and missing names are covered as well.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "shared/system/KVUFuncoesVersao.h"

#include <gtest/gtest.h>

#include <cstdio>

// The expected texts below repeat these numbers, so a change here has to be carried into them.
KORVEL_VERSAO_ARQUIVO(5, 7, 3, 120);

namespace {

const std::string Proprio = "/proc/self/exe";

// A copy of this program with its version record's numbers changed.
std::string CopiaComVersao(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    std::string bytes = ReadFileBytes(Proprio);
    const std::string marca = "KVVERSAO";
    // Searches for the marker together with its 16 number bytes, since the marker text alone may
    // also stand elsewhere in the program as the literal above.
    const auto pos = bytes.find(marca + std::string(reinterpret_cast<const char*>(korvel_versao_arquivo.Numeros), 16));
    EXPECT_NE(pos, std::string::npos);
    const uint32_t n[4] = {a, b, c, d};
    // Skips the 8 marker characters and overwrites four 32-bit numbers in place, so the file keeps
    // its length.
    bytes.replace(pos + 8, 16, std::string(reinterpret_cast<const char*>(n), 16));
    const std::string caminho = TempDirectory() + "versao_copia_" + std::to_string(a);
    WriteFileBytes(caminho, bytes);
    return caminho;
}

TEST(FuncoesVersao, FullAndShortForms) {
    EXPECT_EQ(TFuncoesVersao::GetFileVersion(Proprio, fvPadrao), "5.7.3.120");
    // The short form pads the first number with a blank and the third with a zero to two places,
    // and drops the fourth.
    EXPECT_EQ(TFuncoesVersao::GetFileVersion(Proprio, fvDLLKorvel), " 5.7.03");
    const std::string outra = CopiaComVersao(10, 2, 15, 0);
    EXPECT_EQ(TFuncoesVersao::GetFileVersion(outra, fvPadrao), "10.2.15.0");
    EXPECT_EQ(TFuncoesVersao::GetFileVersion(outra, fvDLLKorvel), "10.2.15");
    std::remove(outra.c_str());
}

TEST(FuncoesVersao, FilesWithoutVersionOrName) {
    const std::string texto = TempDirectory() + "sem_versao.txt";
    WriteFileBytes(texto, "não é um programa");
    for (const std::string& f : {texto, std::string("/nao/existe")}) {
        EXPECT_EQ(TFuncoesVersao::GetFileVersion(f, fvPadrao), "") << f;
        // Without a record the paddings remain but the dots go; a blank name, below, yields zeros
        // with dots instead.
        EXPECT_EQ(TFuncoesVersao::GetFileVersion(f, fvDLLKorvel), "  00") << f;
    }
    std::remove(texto.c_str());
    EXPECT_EQ(TFuncoesVersao::GetFileVersion(" ", fvDLLKorvel), " 0.0.00");
    try {
        TFuncoesVersao::GetFileVersion("", fvPadrao);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Nome do Arquivo não informado!");
    }
    try {
        TFuncoesVersao::GetFileVersionFormatada(Proprio, {}, {}, {}, {});
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Tipo de retorno deve ser informado!");
    }
    // Parts left as {} add neither text nor dot: 3 in four places gives "0003", 120 in five gives
    // "  120".
    EXPECT_EQ(TFuncoesVersao::GetFileVersionFormatada(Proprio, {}, {}, {true, '0', 4}, {true, ' ', 5}), "0003.  120");
}

} // namespace
