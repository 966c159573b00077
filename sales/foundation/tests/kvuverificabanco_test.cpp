/*
 * Checks which version texts are accepted, using three-character prefixes such as "9.4" and "10.";
 * empty text and text that does not start with a number are refused.
 */
#include "sales/foundation/KVUVerificaBanco.h"

#include <gtest/gtest.h>

TEST(VersaoPostgreSQLAceita, NineFourAndEveryLaterVersion) {
    const struct {
        const char* versao;
        bool aceita;
    } casos[] = {{"9.4", true},  {"9.5", true},  {"9.6", true},  {"10.", true}, {"15.", true}, {"17.", true},
                 {"9.3", false}, {"9.0", false}, {"8.4", false}, {"", false},   {"x.1", false}};
    for (const auto& c : casos)
        EXPECT_EQ(VersaoPostgreSQLAceita(c.versao), c.aceita) << c.versao;
}
