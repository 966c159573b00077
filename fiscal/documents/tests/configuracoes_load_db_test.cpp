/*
 * Checks the settings read against a test database: rows go in by plain SQL, the factory hands out
 * the DAO, and its List is compared field by field. No test calls a load step, so rows must be
 * inserted before the DAO is requested. The cases fix how NULL columns read and what an empty
 * table gives.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUConfiguracoesLoadDAO.h"

#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

class ConfiguracoesLoad : public ::testing::Test {
protected:
    void SetUp() override { OpenTestConnection(conn, db); }

    PgTestDatabase db;
    TDbConnection conn;
    // Holds the address of conn, so it is declared after it: members are destroyed in reverse
    // order, this one first and db last.
    TTransacaoBancoDAO transacao{&conn};
};

TEST_F(ConfiguracoesLoad, VersionsAndMailOfEachRow) {
    conn.ExecSQL("INSERT INTO KV_CFG (CODTAB, VQ7T_VERSAO_PRODU, VQ7T_DETVER_PRODU, VQ7T_RELEAS_PRODU, "
                 "VQ7T_VERSAO_HOMOL, VQ7T_DETVER_HOMOL, VQ7T_RELEAS_HOMOL, VQ7T_REGRA_ATUALIZACAO, MAI_FR, MAI_TO) "
                 "VALUES (1, 5.11, NULL, 3, 5.12, 'b1', 1, 'A', 'caixa@loja.example', 'fiscal@loja.example'), "
                 "(2, NULL, 'c', NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    auto dao = TFabricaLojaneDAO::GetConfiguracoesLoadDAO(&transacao);
    ASSERT_EQ(dao->List->Count(), 2);
    const TConfiguracoes& a = *dao->List->Items(0);
    EXPECT_DOUBLE_EQ(a.VersaoProducao, 5.11);
    EXPECT_EQ(a.DetalheProducao, ' ');
    EXPECT_EQ(a.ReleaseProducao, 3);
    EXPECT_DOUBLE_EQ(a.VersaoHomologacao, 5.12);
    // Only the first character of the stored 'b1' is kept.
    EXPECT_EQ(a.DetalheHomologacao, 'b');
    EXPECT_EQ(a.ReleaseHomologacao, 1);
    EXPECT_EQ(a.RegraAtualizacao, 'A');
    EXPECT_EQ(a.EmailDe, "caixa@loja.example");
    EXPECT_EQ(a.EmailPara, "fiscal@loja.example");
    // Everything else keeps the record's defaults.
    EXPECT_EQ(a.CodigoNatureza, 0);
    // A default of true, which a merely zeroed record would not give.
    EXPECT_TRUE(a.DestacaSTDadosAdicionais);

    const TConfiguracoes& b = *dao->List->Items(1);
    EXPECT_EQ(b.DetalheProducao, 'c');
    EXPECT_EQ(b.DetalheHomologacao, ' ');
    // A NULL one-character column reads as a blank, a NULL number as 0 and NULL text as an empty
    // string.
    EXPECT_EQ(b.RegraAtualizacao, ' ');
    EXPECT_DOUBLE_EQ(b.VersaoProducao, 0);
    EXPECT_EQ(b.EmailDe, "");
}

TEST_F(ConfiguracoesLoad, EmptyTableGivesAnEmptyList) {
    auto dao = TFabricaLojaneDAO::GetConfiguracoesLoadDAO(&transacao);
    EXPECT_EQ(dao->List->Count(), 0);
    // The query must be closed after the load even when it found no row.
    EXPECT_FALSE(dao->GetQuery()->Active());
}

} // namespace
