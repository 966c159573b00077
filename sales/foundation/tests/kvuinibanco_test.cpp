// Whole-word replacement of a nickname in the settings lines.
#include "sales/foundation/KVUIniBanco.h"

#include <gtest/gtest.h>

namespace {

// Positions start at 1 and count characters, not bytes: in "ÁJOAO" the word is at 2 although Á
// takes two bytes in UTF-8.
TEST(EhPalavraInteira, LettersDigitsAndUnderscoreJoinAWord) {
    const struct {
        const char* texto;
        int posicao;
        bool inteira;
    } casos[] = {
        {"JOAO", 1, true},    {"A JOAO B", 3, true}, {"(JOAO)", 2, true}, {"FILTRO=JOAO", 8, true},
        {"XJOAO_", 2, false}, {"XJOAOX", 2, false},  {"JOAOX", 1, false}, {"JOAO_X", 1, false},
        {"JOAO1", 1, false},  {"1JOAO", 2, false},   {"ÁJOAO", 2, false}, {"É JOAO", 3, true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EhPalavraInteira(c.texto, "JOAO", c.posicao), c.inteira) << c.texto;
}

TEST(SubstituiPalavra, ReplacesWholeWordsIgnoringCase) {
    // The new name goes in exactly as given, whatever the case of the match.
    EXPECT_EQ(SubstituiPalavra("usuario=joao;JOAOZINHO=Joao;XJOAO_=1", "JOAO", "MARIA"),
              "usuario=MARIA;JOAOZINHO=MARIA;XJOAO_=1");
    EXPECT_EQ(SubstituiPalavra("Relatório de JOÃO", "joão", "Ana"), "Relatório de Ana");
    EXPECT_EQ(SubstituiPalavra("sem nada", "JOAO", "ANA"), "sem nada");
    // Neither half of JOAOJOAO is a whole word; the search has to go on past both to reach the
    // last JOAO.
    EXPECT_EQ(SubstituiPalavra("JOAOJOAO JOAO", "JOAO", "ANA"), "JOAOJOAO ANA");
}

} // namespace
