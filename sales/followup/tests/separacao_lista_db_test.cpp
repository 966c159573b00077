// The server routines of the separation list: the open rows CRIA_SEPARACAO makes and what QTD_A_SEPARAR leaves.
#include "sales/followup/tests/SeparacaoTeste.h"

namespace {

using SeparacaoLista = korvel::test::SeparacaoBanco;

TEST_F(SeparacaoLista, OpenRowsForTheGoodsOfOpenDocumentsAndWhatIsLeftToSeparate) {
    Exec("INSERT INTO KV_IVO (FILVOL, FILPED, TIPPED, NUMPED, NUMITE, CONTEM, FLGEST) VALUES"
         " ('001', '001', 'O', '00000170', 1, 2, 'A')");
    menu.DBGeral.StartTransaction();
    Exec("SELECT CRIA_SEPARACAO()");
    menu.DBGeral.Commit();
    // the goods of the open DAV 170 (item 1 already had its row), none for the service-only DAV or the sold one
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMITE || FLGEST, ',' ORDER BY NUMITE) FROM KV_IVO WHERE NUMPED = '00000170'"),
              "1A,2A,3A");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_IVO WHERE NUMPED IN ('00000171', '00000172')"), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_IVO WHERE SEQIVE = '0000000170' AND FILVOL = '001'"), "2");
    // twice: nothing more
    Exec("SELECT CRIA_SEPARACAO()");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_IVO WHERE NUMPED = '00000170'"), "3");
    const struct {
        const char* Chave;
        const char* Restante;
    } casos[] = {
        {"NULL, NULL, NULL, '001', 'O', '00000170', 1", "3"},      // 2 of 5 counted
        {"NULL, NULL, NULL, '001', 'O', '00000170', 2", "10"},     // nothing counted
        {"'001', '0000000170', 2, NULL, NULL, NULL, NULL", "2.5"}, // an invoice item
    };
    for (const auto& c : casos)
        EXPECT_EQ(Valor(std::string("SELECT CAST(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(QTD_A_SEPARAR(") +
                        c.Chave + ") AS VARCHAR))) AS VARCHAR)"),
                  c.Restante)
            << c.Chave;
    // more counted and missing than the quantity: never below 0; a cancelled row does not count
    Exec("UPDATE KV_IVO SET CONTEM = 9, QTDFAL = 1 WHERE NUMPED = '00000170' AND NUMITE = 3");
    EXPECT_EQ(Valor("SELECT CAST(QTD_A_SEPARAR(NULL, NULL, NULL, '001', 'O', '00000170', 3) AS INTEGER)"), "0");
    Exec("UPDATE KV_IVO SET FLGEST = 'C' WHERE NUMPED = '00000170' AND NUMITE = 1");
    EXPECT_EQ(Valor("SELECT CAST(QTD_A_SEPARAR(NULL, NULL, NULL, '001', 'O', '00000170', 1) AS INTEGER)"), "5");
}

} // namespace
