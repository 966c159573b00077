/*
 * Checks TChaveNFe, the 44-digit access key, in three ways: published keys are split, built again
 * and compared, malformed texts are refused, and a changed emission form recalculates the check
 * digit. The published table feeds all three tests, so its order matters: the second test uses the
 * first key and the third test uses the third.
 */
#include "platform/dfe/AccessKey.h"
#include "platform/dfe/DFeError.h"

#include <gtest/gtest.h>

namespace {

// Keys published with their check digits: the example worked out in the integration manual (sum 644,
// remainder 6, digit 5) and two keys of issued notes shown in public explanations of the layout.
struct TPublishedKey {
    const char* Key;
    // Ano holds the two digits found in the key, so 6 stands for 2006.
    int cUF, Ano, Mes;
    const char* Cnpj;
    int Modelo, Serie, Numero, TipoEmissao;
    const char* Codigo;
    int Digito;
};

// The first key splits as 52, 0604, 33009911002506, 55, 012, 000000780, 0, 26730161 and 5. Codigo
// stays a text because its leading zeros count, as in "00012014".
constexpr TPublishedKey PublishedKeys[] = {
    {"52060433009911002506550120000007800267301615", 52, 6, 4, "33009911002506", 55, 12, 780, 0, "26730161", 5},
    {"13181017921427000125650010000000309887251170", 13, 18, 10, "17921427000125", 65, 1, 30, 9, "88725117", 0},
    {"43171207364617000135550000000120141000120146", 43, 17, 12, "07364617000135", 55, 0, 12014, 1, "00012014", 6},
};

TEST(ChaveNFe, PublishedKeysSplitBuildAndCheckAlike) {
    for (const TPublishedKey& k : PublishedKeys) {
        SCOPED_TRACE(k.Key);
        const std::string key = k.Key;
        EXPECT_EQ(TChaveNFe::CalcularDigito(key.substr(0, 43)), k.Digito);
        EXPECT_TRUE(TChaveNFe::Valida(key));

        TChaveNFe split = TChaveNFe::FromText(key);
        EXPECT_EQ(split.cUF(), k.cUF);
        EXPECT_EQ(split.Ano(), k.Ano);
        EXPECT_EQ(split.Mes(), k.Mes);
        EXPECT_EQ(split.CNPJCPF(), k.Cnpj);
        EXPECT_EQ(split.Modelo(), k.Modelo);
        EXPECT_EQ(split.Serie(), k.Serie);
        EXPECT_EQ(split.Numero(), k.Numero);
        EXPECT_EQ(split.TipoEmissao(), k.TipoEmissao);
        EXPECT_EQ(split.Codigo(), k.Codigo);
        EXPECT_EQ(split.Digito(), k.Digito);
        // The key is also accepted behind "NFe", and Chave returns the 44 digits without it.
        EXPECT_EQ(TChaveNFe::FromText("NFe" + key).Chave(), key);

        // Gerar takes the full year, and the code as a number: "00012014" goes in as 12014 and has
        // to come out padded to eight digits.
        TChaveNFe built = TChaveNFe::Gerar(k.cUF, 2000 + k.Ano, k.Mes, k.Cnpj, k.Modelo, k.Serie, k.Numero,
                                           k.TipoEmissao, std::stoi(k.Codigo));
        EXPECT_EQ(built.Chave(), key);
    }
}

TEST(ChaveNFe, WrongLengthCharactersOrDigitAreRefusedNamingTheKey) {
    const std::string good = PublishedKeys[0].Key;
    // In order: a wrong check digit, one digit short, one too many, a letter in place of the first
    // digit of the model, nothing at all, and 44 blanks, which have the right length but no
    // digits.
    for (const std::string& bad : {good.substr(0, 43) + "4", good.substr(0, 43), good + "1",
                                   good.substr(0, 20) + "x" + good.substr(21), std::string(), std::string(44, ' ')}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TChaveNFe::Valida(bad));
        try {
            TChaveNFe::FromText(bad);
            ADD_FAILURE() << "accepted";
        } catch (const EDFeError& e) {
            EXPECT_NE(e.Message().find("\"" + bad + "\""), std::string::npos) << e.Message();
        }
    }
    // The loop above has already shown that this key is refused; here the message must also name
    // the digit that was expected.
    try {
        TChaveNFe::FromText(good.substr(0, 43) + "4");
    } catch (const EDFeError& e) {
        EXPECT_NE(e.Message().find("deveria ser 5"), std::string::npos) << e.Message();
    }
}

TEST(ChaveNFe, EmissionFormIsPosition35AndMovesTheDigit) {
    TChaveNFe normal = TChaveNFe::FromText(PublishedKeys[2].Key);
    // Position 35 counted from one is index 34. The eight digits after it, the code, must stay,
    // and only the digit at index 43 is worked out anew.
    TChaveNFe svc = normal.ComTipoEmissao(6);
    EXPECT_EQ(svc.Chave().substr(0, 34), normal.Chave().substr(0, 34));
    EXPECT_EQ(svc.Chave()[34], '6');
    EXPECT_EQ(svc.Chave().substr(35, 8), normal.Chave().substr(35, 8));
    EXPECT_EQ(svc.Digito(), TChaveNFe::CalcularDigito(svc.Chave().substr(0, 43)));
    EXPECT_TRUE(TChaveNFe::Valida(svc.Chave()));
    // Remainders 0 and 1 give 0; remainder 10 gives 1.
    EXPECT_EQ(TChaveNFe::CalcularDigito(std::string(43, '0')), 0);
    // The last of the 43 positions has weight 2: a 6 there sums to 12, remainder 1, digit 0, and a
    // 5 sums to 10, remainder 10, digit 11 - 10 = 1.
    EXPECT_EQ(TChaveNFe::CalcularDigito(std::string(42, '0') + "6"), 0);
    EXPECT_EQ(TChaveNFe::CalcularDigito(std::string(42, '0') + "5"), 1);
    // CPF issuers fill the CNPJ positions from the left with zeros; parts that do not fit are refused.
    EXPECT_EQ(TChaveNFe::Gerar(35, 2024, 3, "12345678909", 65, 1, 1, 1, 1).CNPJCPF(), "00012345678909");
    // The series has three positions, so 1000 does not fit; the next two lines try a month 13 and
    // a letter in the CNPJ.
    EXPECT_THROW(TChaveNFe::Gerar(35, 2024, 3, "11222333000181", 55, 1000, 1, 1, 1), EDFeError);
    EXPECT_THROW(TChaveNFe::Gerar(35, 2024, 13, "11222333000181", 55, 1, 1, 1, 1), EDFeError);
    EXPECT_THROW(TChaveNFe::Gerar(35, 2024, 3, "1122233300018x", 55, 1, 1, 1, 1), EDFeError);
}

} // namespace
