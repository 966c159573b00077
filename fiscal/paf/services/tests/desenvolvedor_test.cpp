/*
 * Checks that the developer data is read from the settings file, whose path comes from an
 * environment variable or a constructor argument. The first test compares the fields of an object
 * built from the checked-in file. The second works in a temporary folder and expects an Exception
 * whose message says what is missing and in which file.
 */
#include "fiscal/paf/services/KVUDesenvolvedorPAF.h"

#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char* const kDesenvolvimento = KORVEL_SOURCE_DIR "/fiscal/paf/services/tests/data/fiscora.ini";

TEST(DesenvolvedorPAF, ReadsTheSectionOfTheSettingsFile) {
    ::setenv(VariavelConfiguracaoFiscora, kDesenvolvimento, 1);
    // The variable matters only while the constructor runs; the checks below read what the object
    // already holds.
    const TDesenvolvedorPAF d;
    ::unsetenv(VariavelConfiguracaoFiscora);
    EXPECT_EQ(d.CNPJ, "11222333000181");
    EXPECT_EQ(d.RazaoSocial, "Casa de Software Exemplo Ltda");
    EXPECT_EQ(d.Cidade, "São Paulo");
    EXPECT_EQ(d.Endereco, "Rua das Palmeiras, 100");
    EXPECT_EQ(d.IM, "1234567");
    EXPECT_EQ(d.Contato, "Ana Souza");
}

TEST(DesenvolvedorPAF, MissingFileOrValueNamesIt) {
    TTempDirectory dir;
    const std::string ausente = dir.Path() + "nao_existe.ini";
    try {
        TDesenvolvedorPAF d(ausente);
        ADD_FAILURE() << "leu um arquivo ausente";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(ausente), std::string::npos) << e.Message();
    }
    const std::string semRazao = dir.Path() + "fiscora.ini";
    // RazaoSocial holds only blanks while the other keys written here have values, so the message
    // has to name that key.
    WriteFileBytes(semRazao, "[Desenvolvedor]\r\nCNPJ=11222333000181\r\nIE=1\r\nUF=SP\r\nEndereco=R\r\nBairro=B\r\n"
                             "Cidade=C\r\nTelefone=1\r\nContato=X\r\nRazaoSocial=  \r\n");
    try {
        TDesenvolvedorPAF d(semRazao);
        ADD_FAILURE() << "aceitou RazaoSocial em branco";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("RazaoSocial"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(semRazao), std::string::npos) << e.Message();
    }
}

} // namespace
