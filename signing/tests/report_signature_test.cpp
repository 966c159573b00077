/*
 * Writes the signature of a report into a separate file and then checks the report against it.
 * AdicionaRegistroASS needs the hash that HashConexao gives for the same id and company 0, and
 * both it and ConfereRegistroASS answer with a message that is empty on success. Each test starts
 * from a new folder with an untouched report, so edits do not carry over.
 */
#include "signing/ReportSignature.h"
#include "signing/SigningSession.h"
#include "signing/TextSignature.h"
#include "signing/tests/support/SigningTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

class ReportSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseDevelopmentSigningSettings();
        WriteFile(Dir.Path() / "relatorio.txt", "Relatório de vendas\r\nTotal 10,00\r\n");
    }
    std::string Report() const { return Dir.File("relatorio.txt"); }
    std::string Signature() const { return Dir.File("relatorio.ass"); }
    TempFolder Dir;
    int Id = 55;
};

TEST_F(ReportSignatureTest, WrittenAndChecked) {
    // Old content shows that signing replaces the file: the exact comparison below would fail if
    // anything of it remained.
    WriteFile(Signature(), "antiga");
    EXPECT_EQ(AdicionaRegistroASS(Id, HashConexao(Id, 0), Report(), Signature()), "");
    std::string signature = ReadFile(Signature());
    EXPECT_EQ(signature, CalculaAssinaturaArquivo(Report()));
    EXPECT_EQ(signature.size(), 32u);
    EXPECT_EQ(ConfereRegistroASS(Report(), Signature()), "");

    // Only the first line is compared, so text after the line break does not spoil a valid
    // signature.
    WriteFile(Signature(), signature + "\r\nsegunda linha ignorada");
    EXPECT_EQ(ConfereRegistroASS(Report(), Signature()), "");

    WriteFile(Dir.Path() / "relatorio.txt", "Relatório de vendas\r\nTotal 99,00\r\n");
    EXPECT_EQ(ConfereRegistroASS(Report(), Signature()),
              "Assinatura não confere. Se houve modificação no relatório, é necessário um novo arquivo de assinatura.");
    EXPECT_EQ(ConfereRegistroASS(Report(), Dir.File("nenhuma.ass")),
              "Arquivo de Assinatura não encontrado. Envie o relatório a Korvel e solicite o arquivo de Assinatura.");
}

TEST_F(ReportSignatureTest, WrongSessionKeepsTheOldSignatureFile) {
    WriteFile(Signature(), "antiga");
    // The hash belongs to company 1, and it must be refused before the signature file is opened
    // for writing.
    EXPECT_EQ(AdicionaRegistroASS(Id, HashConexao(Id, 1), Report(), Signature()), "Erro: Hash de Conexão não Confere!");
    EXPECT_EQ(ReadFile(Signature()), "antiga");
}

TEST_F(ReportSignatureTest, UnreadableReportIsRefusedNotSigned) {
    std::string missing = Dir.File("nao_existe.txt");
    std::string result = AdicionaRegistroASS(Id, HashConexao(Id, 0), missing, Signature());
    EXPECT_EQ(result.rfind("Erro: ", 0), 0u) << result;
    EXPECT_NE(result.find(missing), std::string::npos) << result;
    EXPECT_FALSE(std::filesystem::exists(Signature()));

    // A signature file holding what the old form would have written does not make it verify.
    WriteFile(Signature(), CalculaAssinaturaTextoAnsi(MD5_Arquivo(missing)));
    // MD5_Arquivo returns a message for a missing file, so the signature just written covers that
    // message. The check has to report the failed read instead of comparing.
    EXPECT_EQ(ConfereRegistroASS(missing, Signature()).rfind("Erro: ", 0), 0u);
}

} // namespace
