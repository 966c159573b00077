// Statements of the look-up lists and where a condition goes.
#include "sales/foundation/KVDDOMIN.h"

#include <gtest/gtest.h>

namespace {

TEST(TdmDominio, ConditionTakesTheMarkersPlace) {
    EXPECT_EQ(TdmDominio::ComandoLista(0), "SELECT CLASS1, CL1ATI, CODTAB FROM TD_CL1 %MACRO% ORDER BY 1");
    EXPECT_EQ(TdmDominio::ComandoComCondicao(0, "CL1ATI = 'T'"),
              "SELECT CLASS1, CL1ATI, CODTAB FROM TD_CL1 WHERE CL1ATI = 'T' ORDER BY 1");
    // An empty condition takes out the marker alone, without WHERE. The blanks on both sides of it
    // remain, hence the two blanks before ORDER BY.
    EXPECT_EQ(TdmDominio::ComandoComCondicao(0, ""), "SELECT CLASS1, CL1ATI, CODTAB FROM TD_CL1  ORDER BY 1");
    // A statement with a WHERE of its own gets AND.
    EXPECT_EQ(TdmDominio::ComandoComCondicao(62, "CODTAB > 1"),
              "SELECT DESCOB, COBATI, CODTAB FROM TD_COB WHERE GERTIT = 'T' AND CODTAB > 1 ORDER BY 1");
    EXPECT_EQ(TdmDominio::ComandoComCondicao(81, "CODCHR <> 'X'"),
              "SELECT DESDOM, 'T', CODCHR FROM KV_DOM WHERE CODARQ = 'CTA' AND NOMCPO = 'USOCTA' AND CODCHR <> 'X' "
              "ORDER BY 1");
    // The lists whose condition slot stood before their own WHERE.
    EXPECT_EQ(TdmDominio::ComandoComCondicao(29, "CODTAB < 9"),
              "SELECT CENCUS, CUSATI, CODTAB FROM TD_CUS WHERE CUSATI = 'T' AND CODTAB < 9 ORDER BY 1");
    EXPECT_EQ(TdmDominio::ComandoComCondicao(122, "CODCHR = 'A'"),
              "SELECT CAST(CODCHR || ' - ' || DESDOM AS VARCHAR(254)) AS NOME, 'T', CODCHR FROM KV_DOM WHERE CODARQ = "
              "'COM' AND NOMCPO = 'NATFRE' AND CODCHR = 'A' ORDER BY CODCHR");
    // The stored statement keeps its marker.
    EXPECT_NE(TdmDominio::ComandoLista(0).find("%MACRO%"), std::string::npos);
    // Valid numbers run from 0 to 165. One past the end and one below zero both give an empty text
    // instead of failing.
    EXPECT_EQ(TdmDominio::ComandoLista(166), "");
    EXPECT_EQ(TdmDominio::ComandoLista(-1), "");
}

TEST(TdmDominio, EveryNumberHasItsList) {
    for (int n = 0; n < TdmDominio::QuantidadeListas; ++n) {
        const std::string s = TdmDominio::ComandoLista(n);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test in either letter case. An empty text fails it, so a gap in the
        // numbering would show here.
        EXPECT_EQ(s.rfind("SELECT ", 0) == 0 || s.rfind("select ", 0) == 0, true) << n << ": " << s;
    }
    // This list and 107 have no marker, so a condition has no place to go in them.
    EXPECT_EQ(TdmDominio::ComandoLista(133),
              "SELECT CAST(DESDOM AS CHAR(1)), 'T', CODINT FROM KV_DOM WHERE CODARQ = 'PRO' AND NOMCPO = 'CLSABC' "
              "ORDER BY CODINT");
    EXPECT_EQ(TdmDominio::ComandoLista(107),
              "SELECT DESDOM, 'T', CODCHR FROM KV_DOM WHERE CODARQ = 'PTC' AND NOMCPO = 'TIPPTC'");
    // The same column serves as shown text and as code here, and the constant 'T' fills the state
    // column, so no row of this list counts as inactive.
    EXPECT_EQ(TdmDominio::ComandoLista(39), "SELECT APEUSU, 'T', APEUSU FROM KV_USU %MACRO% ORDER BY 1");
    EXPECT_EQ(TdmDominio::ComandoLista(23), "SELECT NOMCT1, CT1ATI, CODTAB FROM TD_CT1 %MACRO% ORDER BY NOMCT1");
}

} // namespace
