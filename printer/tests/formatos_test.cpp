/*
 * Checks the conversions between the library's values and the texts its callers exchange with it:
 * padded answer fields, scaled numbers, short dates, Windows paths and the settings file. The
 * functions are called directly, mostly over small tables of input and expected result, with no
 * printer involved. The last test covers the copy into a caller's buffer, which cuts each answer
 * to the width listed for its export and argument. It also reads the README and the public header
 * from the source tree, so a change to the width table must be made in all three places.
 */
#include "printer/CupomatConfiguracao.h"
#include "printer/CupomatFechamento.h"
#include "printer/CupomatFormatos.h"
#include "printer/CupomatLarguras.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>

namespace {

// Values are written in hundredths without a separator and filled with zeros on the left, so
// 123.45 in 14 places is 12345 after nine zeros. The width is a minimum for numbers but an exact
// size for texts, which are cut or filled with spaces on the right.
TEST(CupomatFormatos, AnswerFields) {
    const struct {
        double valor;
        int largura;
        const char* esperado;
    } valores[] = {
        {123.45, 14, "00000000012345"},
        {1234567.89, 18, "000000000123456789"},
        {0, 4, "0000"},
        {1234567.89, 4, "123456789"}, // never cut
    };
    for (const auto& c : valores)
        EXPECT_EQ(FormataCampoValor(Currency(c.valor), c.largura), c.esperado) << c.valor;

    EXPECT_EQ(CompletaEsquerda("1234", 6), "001234");
    EXPECT_EQ(CompletaEsquerda("1234567", 6), "1234567");

    // A blank text gives an empty field, not one of spaces. The width counts characters and not
    // bytes: Ação takes six bytes in UTF-8 but still receives two spaces to reach six.
    const struct {
        const char* texto;
        int largura;
        const char* esperado;
    } textos[] = {
        {"", 5, ""}, {"   ", 5, ""}, {"ABC", 5, "ABC  "}, {"ABCDEFG", 3, "ABC"}, {"Ação", 6, "Ação  "},
    };
    for (const auto& c : textos)
        EXPECT_EQ(FormataCampoTexto(c.texto, c.largura), c.esperado) << c.texto;
}

TEST(CupomatFormatos, ArgumentReadings) {
    // The second argument is the divisor, so 1500 over 1000 is 1.5. Bad or empty text throws
    // unless the third argument is true, and then it reads as zero.
    EXPECT_EQ(LeNumeroEscalado("1500", 1000), Currency(1.5));
    EXPECT_EQ(LeNumeroEscalado("12345", 100), Currency(123.45));
    EXPECT_EQ(LeNumeroEscalado(" 7 ", 100), Currency(0.07));
    EXPECT_THROW(LeNumeroEscalado("12a", 100), EConvertError);
    EXPECT_EQ(LeNumeroEscalado("12a", 100, true), Currency());
    EXPECT_EQ(LeNumeroEscalado("", 1000, true), Currency());

    // The two-digit year falls in either century: 03 is 2003 and 99 is 1999. An impossible day, a
    // short text and letters all throw.
    EXPECT_EQ(LeDataDDMMAA("150203"), EncodeDate(2003, 2, 15));
    EXPECT_EQ(LeDataDDMMAA("311299"), EncodeDate(1999, 12, 31));
    for (const char* ruim : {"310203", "1502", "", "ab0203"})
        EXPECT_THROW(LeDataDDMMAA(ruim), EConvertError) << ruim;
}

TEST(CupomatFormatos, ProximoTrechoTakesOnePieceAtATime) {
    const struct {
        const char* texto;
        const char* trecho;
        const char* resto;
    } casos[] = {
        {"1;2;3", "1", "2;3"}, {"7", "7", ""}, {"", "", ""}, {";2", "", "2"}, {"4;", "4", ""},
    };
    for (const auto& c : casos) {
        // The function removes the piece and its separator from the string it is given, so each
        // case works on a copy. A lone 7 and a 4 with a trailing separator both leave nothing
        // behind.
        std::string texto = c.texto;
        EXPECT_EQ(ProximoTrecho(texto), c.trecho) << c.texto;
        EXPECT_EQ(texto, c.resto) << c.texto;
    }
}

TEST(CupomatCaminhos, WindowsPathsMapTheirDriveToTheDriveRoot) {
    TConfiguracaoCupomat cfg;
    cfg.RaizUnidade = "/srv/ecf/";
    // Any drive letter leads to the same root, and a bare C: is the root itself. A relative path
    // only has its separators turned, and a local absolute path is left alone.
    const std::pair<const char*, const char*> casos[] = {
        {"C:\\RETORNO.TXT", "/srv/ecf/RETORNO.TXT"},
        {"d:\\Pasta\\Sub\\arq.txt", "/srv/ecf/Pasta/Sub/arq.txt"},
        {"C:", "/srv/ecf/"},
        {"relativo\\x.txt", "relativo/x.txt"},
        {"/var/tmp/x.txt", "/var/tmp/x.txt"},
    };
    for (const auto& [windows, local] : casos)
        EXPECT_EQ(CaminhoLocal(cfg, windows), local) << windows;
    // With no root configured, the current directory stands in for the drive.
    EXPECT_EQ(CaminhoLocal(TConfiguracaoCupomat{}, "C:\\RETORNO.TXT"),
              IncludeTrailingPathDelimiter(GetCurrentDir()) + "RETORNO.TXT");
}

TEST(CupomatConfiguracao, SettingsFileAndItsDefaults) {
    TTempDirectory dir("cupomatcfg");
    const std::string arquivo = dir.Path() + "cupomat.ini";

    // The file does not exist yet, and reading it gives the defaults instead of an error.
    const auto padrao = LeConfiguracaoCupomat(arquivo);
    EXPECT_TRUE(padrao.RaizUnidade.empty());
    EXPECT_TRUE(padrao.Drivers.DriverByModel.empty());
    EXPECT_FALSE(padrao.Drivers.FixedClock);
    EXPECT_FALSE(padrao.Drivers.RecordWaits);

    std::ofstream(arquivo) << "[Drivers]\necfDaruma=Nenhum\n[Caminhos]\nRaizUnidade=unidade_c\n"
                              "[ImpressoraVirtual]\nPasta=/var/ecf\nRelogioFixo=15/03/2024 23:59:00\n"
                              "RegistraEsperas=1\n";
    const auto cfg = LeConfiguracaoCupomat(arquivo);
    EXPECT_EQ(cfg.Drivers.DriverByModel.at(ecfDaruma), "Nenhum");
    // A relative root is resolved against the folder of the settings file, not the current
    // directory, and both folders gain a final separator.
    EXPECT_EQ(cfg.RaizUnidade, dir.Path() + "unidade_c/");
    EXPECT_EQ(cfg.Drivers.VirtualFolder, "/var/ecf/");
    // This has to be an ASSERT, because the next line dereferences the optional clock.
    ASSERT_TRUE(cfg.Drivers.FixedClock);
    EXPECT_EQ(*cfg.Drivers.FixedClock, EncodeDateTime(2024, 3, 15, 23, 59, 0, 0));
    EXPECT_TRUE(cfg.Drivers.RecordWaits);

    // An unknown model and an unreadable clock must throw, with the offending key in the message.
    const std::pair<const char*, const char*> ruins[] = {
        {"[Drivers]\necfDeMentira=Virtual\n", "ecfDeMentira"},
        {"[ImpressoraVirtual]\nRelogioFixo=amanhã\n", "RelogioFixo"},
    };
    for (const auto& [texto, nome] : ruins) {
        std::ofstream(arquivo) << texto;
        try {
            LeConfiguracaoCupomat(arquivo);
            ADD_FAILURE() << texto;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(nome), std::string::npos) << e.what();
        }
    }
}

TEST(CupomatLarguras, AnswersAreCutToTheDocumentedWidthAndTheReadmeAndHeaderRepeatTheTable) {
    char buffer[256];
    // The filler makes any byte written past the terminator visible: 200 letters, the zero at 200,
    // and an x still at 201.
    std::memset(buffer, 'x', sizeof buffer);
    CopiaResposta(buffer, std::string(250, 'a'), "Korvel_RetornoImpressora", "mensagem");
    EXPECT_EQ(std::strlen(buffer), 200u);
    EXPECT_EQ(buffer[201], 'x');
    CopiaResposta(buffer, "Ação", "Korvel_RetornoImpressora", "mensagem");
    // The answer leaves in a single-byte encoding, so the text takes four bytes.
    EXPECT_STREQ(buffer, "A\xE7\xE3o");
    // A pair of export and argument that the table does not list is an error, never an unlimited
    // copy.
    EXPECT_THROW(CopiaResposta(buffer, "x", "Korvel_Inexistente", "texto"), Exception);

    std::ifstream readme(KORVEL_SOURCE_DIR "/printer/README.md");
    std::string line;
    const std::regex row(R"(^\| `(Korvel_\w+)` \| (\w+) \| (\d+) \|$)");
    std::vector<std::string> documented, table;
    while (std::getline(readme, line)) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            documented.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
    }
    for (const auto& l : TabelaLarguras())
        table.push_back(std::string(l.Export) + " " + std::string(l.Argumento) + " " + std::to_string(l.Largura));
    // Whole lists are compared, so a missing row, a different order or another width each fail. A
    // README that could not be opened would give an empty list and fail too.
    EXPECT_EQ(documented, table);

    std::ifstream header(KORVEL_SOURCE_DIR "/include/korvel/cupomat.h");
    // The header lines must keep this exact layout, with three spaces after the asterisk, or they
    // are not picked up.
    const std::regex comment(R"(^ \*   (Korvel_\w+) +(\w+) +(\d+)$)");
    std::vector<std::string> declared;
    while (std::getline(header, line)) {
        std::smatch m;
        if (std::regex_match(line, m, comment))
            declared.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
    }
    EXPECT_EQ(declared, table);
}

} // namespace
