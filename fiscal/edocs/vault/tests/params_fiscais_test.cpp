/*
 * Checks two static lookups by state, a yes/no rule found by state and key and a consumer sale
 * model returned as text, against fixed expected answers.
 */
#include "fiscal/edocs/vault/KVUParamsFiscais.h"

#include "shared/base/KVUKorvelException.h"

#include <gtest/gtest.h>

TEST(TParamsFiscais, RulesPerState) {
    const struct {
        const char* UF;
        const char* Chave;
        bool Esperado;
    } casos[] = {
        {"sp", "59_cfe_sat", true},      {"SP", "65_NFCE_OFFLINE", false}, {"RJ", "59_CFE_SAT", false},
        {"RJ", "65_NFCE_OFFLINE", true}, {"SC", "65_NFCE_OFFLINE", false}, {"SC", "55_NFE_CONTINGENCIA", true},
        {"MG", "65_NFCE", false},        {"MG", "2D_CUPOM_FISCAL", true},  {"to", "55_nfe", true},
        {"MT", "55_NFE", false},         {"MT", "CHAVE_QUALQUER", false},  {"XX", "55_NFE", false},
    };
    // Lower case must find the same rule as upper case, as in "to" with "55_nfe". MT with a
    // made-up key and the state XX both answer false instead of raising.
    for (const auto& c : casos) {
        EXPECT_EQ(TParamsFiscais::ConsultaRegraUF(c.UF, c.Chave), c.Esperado) << c.UF << " " << c.Chave;
    }
}

// Unlike MT above, RS raises when the key is not one it knows.
TEST(TParamsFiscais, AnUnknownKeyOfAStateWithARowRaises) {
    try {
        TParamsFiscais::ConsultaRegraUF("RS", "65_NFCE_CONTINGENCIA");
        FAIL() << "no exception";
    } catch (const TKorvelException& e) {
        EXPECT_EQ(e.Message(), "Chave desconhecida.");
    }
}

// SC, XX and MT give empty text, not an exception.
TEST(TParamsFiscais, DefaultConsumerSaleModel) {
    EXPECT_EQ(TParamsFiscais::ConsultaFormaEmissaoCFe("MG"), "65.0");
    EXPECT_EQ(TParamsFiscais::ConsultaFormaEmissaoCFe("rs"), "65.0");
    EXPECT_EQ(TParamsFiscais::ConsultaFormaEmissaoCFe("SP"), "59.0");
    EXPECT_EQ(TParamsFiscais::ConsultaFormaEmissaoCFe("SC"), "");
    EXPECT_EQ(TParamsFiscais::ConsultaFormaEmissaoCFe("XX"), "");
    EXPECT_EQ(TParamsFiscais::ConsultaFormaEmissaoCFe("MT"), "");
}
