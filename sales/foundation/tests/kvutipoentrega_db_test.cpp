/*
 * Loads the delivery types from a real TD_ENT table and checks how its columns become fields of
 * the list entries. Three rows are changed first, so that a set term, a zero term, an inactive
 * type and an out-of-range branch rule all occur. The list is then searched by code and each entry
 * found is compared with its expected values.
 */
#include "sales/foundation/KVUTipoEntrega.h"

#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgTestConnection.h"

#include <gtest/gtest.h>

#include <string>

using korvel::test::PgTestDatabase;

TEST(TipoEntregaBanco, CarregaTodasAsLinhasDeTdEnt) {
    PgTestDatabase db;
    TDbConnection conexao;
    korvel::test::OpenTestConnection(conexao, db);
    conexao.ExecSQL("UPDATE TD_ENT SET PRZENT = 12, ENTFIL = 2 WHERE TIPENT = '5'");
    // ENTFIL 7 is outside the known rules, and ENTATI 'F' must leave the type in the list, only
    // marked inactive.
    conexao.ExecSQL("UPDATE TD_ENT SET ENTATI = 'F', ENTFIL = 7 WHERE TIPENT = '4'");
    // A term of 0 must stay distinct from no term: it reads as 0 with the text "0", whereas rows
    // without one read as -1 with an empty text.
    conexao.ExecSQL("UPDATE TD_ENT SET PRZENT = 0, ENTFIL = 1 WHERE TIPENT = '1'");

    const auto lista = CarregaTiposEntrega(conexao);
    // The total covers the whole table, while the cases below look at six of the eight types.
    ASSERT_EQ(lista->Count(), 8);

    struct Caso {
        const char* codigo;
        const char* descricao;
        bool ativo;
        int prazo;
        const char* prazoTexto;
        int filial;
    } casos[] = {
        {"0", "Cliente Leva", true, -1, "", 0},
        {"1", "Entrega Direta", true, 0, "0", 1},
        {"3", "Retira no Depósito", true, -1, "", 0},
        {"4", "Em Outra Loja", false, -1, "", 0}, // an unknown branch rule reads as 0
        {"5", "Entrega Futura", true, 12, "12", 2},
        {"7", "Venda sob Encomenda", true, -1, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const TTipoEntrega* tipo = lista->Localiza(c.codigo);
        ASSERT_NE(tipo, nullptr);
        EXPECT_EQ(tipo->Chave, c.codigo);
        EXPECT_EQ(tipo->Codigo, c.codigo);
        EXPECT_EQ(tipo->Descricao, c.descricao);
        EXPECT_EQ(tipo->Ativo, c.ativo);
        EXPECT_EQ(tipo->Prazo, c.prazo);
        EXPECT_EQ(tipo->PrazoTexto, c.prazoTexto);
        EXPECT_EQ(tipo->EntregaFilial, c.filial);
    }
    // An unknown code gives a null pointer, so callers must test the result before using it.
    EXPECT_EQ(lista->Localiza("8"), nullptr);
}
