// Every case file of data/ is one document calculated and compared with its expected values.
#include "shared/tax/tests/ImpostosFixture.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using nlohmann::json;

// The names come from the directory when the tests are registered, so a new .json file becomes a
// test without a change here.
std::vector<std::string> Casos() {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(KORVEL_TAX_DATA_DIR))
        if (e.path().extension() == ".json")
            nomes.push_back(e.path().stem().string());
    // Directory iteration has no defined order; sorting keeps the order of the tests stable.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// Splits on CRLF and drops empty lines, so the line break that ends a message list adds no entry:
// "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> linhas;
    size_t inicio = 0;
    while (inicio <= texto.size()) {
        size_t fim = texto.find("\r\n", inicio);
        if (fim == std::string::npos)
            fim = texto.size();
        if (fim > inicio)
            linhas.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 2;
    }
    return linhas;
}

class ImpostosCaso : public ::testing::TestWithParam<std::string> {};

TEST_P(ImpostosCaso, CalculaComoEsperado) {
    const json caso = korvel::test::LeJson(std::string(KORVEL_TAX_DATA_DIR) + "/" + GetParam() + ".json");
    auto imp = korvel::test::MontaImpostos(caso);
    const json esperado = caso.value("esperado", json::object());
    std::vector<std::string> erro;
    // A case may ask for several calculations over the same model, to show that repeating does not
    // change the result. The errors are cleared on each pass, so only those of the last one are
    // compared.
    const int vezes = caso.value("calculos", 1);
    for (int i = 0; i < vezes; ++i) {
        erro.clear();
        try {
            imp->CalculaImpostos();
        } catch (const Exception& e) {
            erro = Linhas(e.Message());
        }
    }
    // A case without "erro" expects an empty list, so an unexpected exception fails here with its
    // messages.
    EXPECT_EQ(esperado.value("erro", std::vector<std::string>()), erro);
    if (esperado.contains("calculados")) {
        EXPECT_EQ(esperado["calculados"].get<bool>(), imp->ImpostosCalculados());
    }
    for (const std::string& d : korvel::test::ComparaEsperado(caso, *imp))
        ADD_FAILURE() << d;
}

// Test names accept only letters, digits and underscores, so other characters are replaced. Two
// files that differ only in such characters would get the same name, which the framework rejects.
INSTANTIATE_TEST_SUITE_P(Arquivos, ImpostosCaso, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             std::replace_if(
                                 n.begin(), n.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return n;
                         });

} // namespace
