/*
 * Tests how TFabricaParamCfgSistema picks a parameter's value. KV_PCS holds the definition: its
 * type, whether it is active, and which levels may supply a value. KV_IPC holds the values, each
 * tied to a series, an ECF, a branch or nothing. A lookup needs an active definition first, then
 * takes the most specific level that was asked for, is allowed and has an active value; the two
 * flags of the result tell which of these steps succeeded.
 */
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "shared/dao/KVUFabricaParamCfgSistema.h"
#include "shared/db/KVUHelperConexaoUni.h"

#include <gtest/gtest.h>

namespace {

using F = TFabricaParamCfgSistema;

class ParamCfgSistema : public ::testing::Test {
protected:
    void SetUp() override {
        THelperConexaoUni::ConectaPassandoDados(conn, 1, db.Host() + ":" + db.Port(), db.Name(), db.User(), "");
        // PCSGER, PCSFIL, PCSECF and PCSSER allow the general, branch, ECF and series levels;
        // LIMITE allows all four, so its cases depend on the values alone.
        Exec("INSERT INTO KV_PCS (ID_PCS, NOMPCS, TIPPCS, PCSATI, PCSGER, PCSFIL, PCSECF, PCSSER) VALUES "
             "(1, 'LIMITE', 'N', 'T', 'T', 'T', 'T', 'T'), "
             "(2, 'USA_PEDIX_DESK_WEB', 'B', 'T', 'T', 'T', 'F', 'F'), "
             "(3, 'DESATIVADO', 'T', 'F', 'T', 'F', 'F', 'F'), "
             "(4, 'TEXTO', 'T', 'T', 'T', 'F', 'F', 'F'), "
             "(5, 'INTEIRO', 'I', 'T', 'T', 'F', 'F', 'F'), "
             "(6, 'DATA', 'D', 'T', 'T', 'F', 'F', 'F'), "
             "(7, 'SEMVALOR', 'I', 'T', 'T', 'F', 'F', 'F')");
        // Each level has its own number, so the result shows which row was chosen; 50 belongs to
        // the inactive row and must not appear.
        Exec("INSERT INTO KV_IPC (ID_PCS, IPCATI, FILIPC, FILECF, NUMECF, CODSER, VLRNUM) VALUES "
             "(1, 'T', NULL, NULL, NULL, NULL, 10), (1, 'T', '001', NULL, NULL, NULL, 20), "
             "(1, 'T', NULL, '001', '002', NULL, 30), (1, 'T', NULL, NULL, NULL, 'NFC', 40), "
             "(1, 'F', NULL, NULL, NULL, 'OFF', 50)");
        Exec("INSERT INTO KV_IPC (ID_PCS, IPCATI, FILIPC, VLRBOO) VALUES (2, 'T', NULL, 'F'), (2, 'T', '002', 'T')");
        Exec("INSERT INTO KV_IPC (ID_PCS, IPCATI, VLRTXT) VALUES (3, 'T', 'nunca'), (4, 'T', 'Olá')");
        Exec("INSERT INTO KV_IPC (ID_PCS, IPCATI, VLRINT) VALUES (5, 'T', 77)");
        Exec("INSERT INTO KV_IPC (ID_PCS, IPCATI, VLRDAT) VALUES (6, 'T', TIMESTAMP '2024-05-06 07:08:09')");
    }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }

    korvel::test::PgTestDatabase db;
    TDbConnection conn;
};

TEST_F(ParamCfgSistema, MostSpecificLevelWins) {
    struct Caso {
        const char* filial;
        const char* filialEcf;
        const char* numeroEcf;
        const char* serie;
        int esperado;
    };
    // Traced for 001/001/002 with an empty series: no series is asked for, so the ECF row matches
    // and gives 30 before the branch's 20 is considered.
    const Caso casos[] = {
        {"001", "001", "002", "NFC", 40}, // series before ECF before branch before general
        {"001", "001", "002", "", 30},    {"001", "", "", "", 20}, {"", "", "", "", 10},
        {"002", "", "", "", 10},    // no value for that branch
        {"", "", "002", "", 10},    // an ECF needs its branch and its number
        {" ", " ", " ", "  ", 10},  // blanks do not ask for a level
        {"001", "", "", "OFF", 20}, // an inactive value row is skipped
    };
    for (const Caso& c : casos) {
        auto p = F::GetParametroNum(conn, "LIMITE", c.filial, c.filialEcf, c.numeroEcf, c.serie);
        EXPECT_TRUE(p->EncontrouParametro);
        EXPECT_TRUE(p->EncontrouItem);
        EXPECT_EQ(p->Valor, Currency(c.esperado))
            << c.filial << "/" << c.filialEcf << "/" << c.numeroEcf << "/" << c.serie;
    }
}

TEST_F(ParamCfgSistema, LevelsTheDefinitionDoesNotAllowAreIgnored) {
    Exec("UPDATE KV_PCS SET PCSSER = 'F', PCSFIL = 'F' WHERE ID_PCS = 1");
    // With series and branch disallowed, NFC and 001 are passed over and the general 10 remains.
    EXPECT_EQ(F::GetParametroNum(conn, "LIMITE", "001", "", "", "NFC")->Valor, Currency(10));
    Exec("UPDATE KV_PCS SET PCSGER = 'F' WHERE ID_PCS = 1");
    auto p = F::GetParametroNum(conn, "LIMITE", "001", "", "", "NFC");
    // The definition still exists; with the general level gone too, no value is left and Valor is
    // 0.
    EXPECT_TRUE(p->EncontrouParametro);
    EXPECT_FALSE(p->EncontrouItem);
    EXPECT_EQ(p->Valor, Currency(0));
}

TEST_F(ParamCfgSistema, EachTypeReadsItsColumn) {
    // Branch 002 overrides the general F; the next call, without a branch, gets that F.
    auto b = F::GetParametroBoo(conn, "USA_PEDIX_DESK_WEB", "002", "", "", "");
    EXPECT_TRUE(b->Valor);
    EXPECT_FALSE(F::GetParametroBoo(conn, "USA_PEDIX_DESK_WEB", "", "", "", "")->Valor);
    EXPECT_EQ(F::GetParametroTxt(conn, "TEXTO", "", "", "", "")->Valor, "Olá");
    EXPECT_EQ(F::GetParametroInt(conn, "INTEIRO", "", "", "", "")->Valor, 77);
    EXPECT_DOUBLE_EQ(F::GetParametroDat(conn, "DATA", "", "", "", "")->Valor.Val,
                     EncodeDateTime(2024, 5, 6, 7, 8, 9, 0).Val);
    // Defined but without a KV_IPC row: the object returned still carries the name.
    auto semValor = F::GetParametroInt(conn, "SEMVALOR", "", "", "", "");
    EXPECT_TRUE(semValor->EncontrouParametro);
    EXPECT_FALSE(semValor->EncontrouItem);
    EXPECT_EQ(semValor->Nome(), "SEMVALOR");
}

TEST_F(ParamCfgSistema, MissingOrInactiveDefinitionGivesTheEmptyValue) {
    // An inactive definition and a missing one look the same to the caller, even though DESATIVADO
    // has a stored text.
    for (const char* nome : {"DESATIVADO", "NAO_EXISTE"}) {
        auto p = F::GetParametroTxt(conn, nome, "", "", "", "");
        EXPECT_FALSE(p->EncontrouParametro) << nome;
        EXPECT_FALSE(p->EncontrouItem) << nome;
        EXPECT_EQ(p->Valor, "") << nome;
    }
}

TEST_F(ParamCfgSistema, RefusesWrongTypeAndBlankName) {
    try {
        F::GetParametroNum(conn, "USA_PEDIX_DESK_WEB", "", "", "", "");
        FAIL() << "no error";
    } catch (const Exception& e) {
        // Esperado is the type in the definition, Solicitado the type of the getter called.
        EXPECT_EQ(e.Message(), "Parâmetro [USA_PEDIX_DESK_WEB] criado com tipo incorreto.\r\nEsperado: B - Booleano\r\n"
                               "Solicitado: N - Numérico");
    }
    try {
        F::GetParametroBoo(conn, "  ", "", "", "", "");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Nome do parâmetro não informado");
    }
}

} // namespace
