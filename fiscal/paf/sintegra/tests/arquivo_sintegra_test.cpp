/*
 * Checks the text of the closing 90 records and the bytes an output file receives. The Registro90
 * tests hand ready-made counters to MontaRegistros90 and compare complete 126-character lines. The
 * ArquivoSintegra tests open a real temporary file, write lines through it and look at both the
 * counters and the stored bytes. The counters are read before Fecha, the file only after it.
 */
#include "fiscal/paf/sintegra/KVUArquivoSintegra.h"

#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TContadoresSintegra Contadores(std::initializer_list<std::pair<int, int>> pContagens) {
    TContadoresSintegra c;
    for (auto [tipo, n] : pContagens)
        c.Soma(tipo, n);
    return c;
}

// Thirty characters: the type, the 11-digit number filled with zeros on the left to 14, and ISENTO
// padded with blanks to 14.
const std::string kCabeca = "90"
                            "00012345000199"
                            "ISENTO        ";

TEST(Registro90, OneLineWithTheTotalAndOneInPosition126) {
    // Only record 53 besides 10 and 11: the second list alone, with "99" and a total counting itself.
    auto linhas = MontaRegistros90("12345000199", " ISENTO ", Contadores({{10, 1}, {11, 1}, {53, 2}}));
    ASSERT_EQ(linhas.size(), 1u);
    // The total is 1 + 1 + 2 counted lines plus this one, 5; 75 blanks put the last digit in
    // position 126.
    EXPECT_EQ(linhas[0], kCabeca + "5300000002" + "9900000005" + std::string(75, ' ') + "1");
}

TEST(Registro90, BothLinesCarryTwoAndOnlyTheLastTheTotal) {
    auto linhas = MontaRegistros90("12345000199", "ISENTO",
                                   Contadores({{10, 1}, {11, 1}, {50, 3}, {60, 12}, {75, 4}, {53, 1}, {70, 2}}));
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0], kCabeca + "5000000003" + "6000000012" + "7500000004" + std::string(65, ' ') + "2");
    // 24 counted lines plus the two 90 lines give 26.
    EXPECT_EQ(linhas[1], kCabeca + "5300000001" + "7000000002" + "9900000026" + std::string(65, ' ') + "2");
    for (const auto& l : linhas)
        EXPECT_EQ(l.size(), 126u);
}

TEST(Registro90, NothingCountedStillWritesTheTotals) {
    auto linhas = MontaRegistros90("", "", Contadores({{10, 1}, {11, 1}}));
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0],
              "90" + std::string(14, '0') + std::string(14, ' ') + "9900000003" + std::string(85, ' ') + "1");
}

TEST(ArquivoSintegra, CountsLinesByTypeAndWritesWindows1252WithCrLf) {
    TTempFile tmp("sintegra", ".txt");
    TArquivoSintegra arq(tmp.Path());
    std::vector<std::string> semContador;
    arq.OnTipoSemContador = [&](const std::string& t) { semContador.push_back(t); };
    arq.Abre();
    for (const char* linha : {"10x", "60M", "60A", "60I", "60D", "60R", "61R", "61", "99x", "", "11 São"})
        arq.EscreveLinha(linha);
    // The letter after the type is ignored: 60M, 60A, 60I, 60D and 60R all add to 60.
    EXPECT_EQ(arq.Contadores().Contador(60), 5);
    EXPECT_EQ(arq.Contadores().Contador(61), 2);
    EXPECT_EQ(arq.Contadores().Total(), 9); // the empty line and type 99 are not counted
    EXPECT_EQ(semContador, std::vector<std::string>{"99"});
    arq.Fecha();
    std::ifstream in(tmp.Path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string conteudo = ss.str();
    EXPECT_EQ(conteudo.substr(0, 5), "10x\r\n");
    // The empty line is still written, though not counted, and ã becomes the single byte E3.
    EXPECT_NE(conteudo.find("\r\n\r\n11 S\xE3o\r\n"), std::string::npos);
}

TEST(ArquivoSintegra, AFileThatCannotBeCreatedFails) {
    TTempFile plano("sintegra");
    // A folder that is a regular file: refused even to root.
    TArquivoSintegra arq(plano.Path() + "/sintegra.txt");
    EXPECT_THROW(arq.Abre(), EFCreateError);
}

} // namespace
