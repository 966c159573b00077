/*
 * Exercises the building, comparing and opening of connections with no database server behind
 * them. The factory turns host, database and server type into a configured but closed connection,
 * and the helper then opens it or compares it with other settings. Each test makes its own
 * objects, so no state passes between them. Refused calls are caught as TKorvelException and their
 * text is compared, while ADD_FAILURE or FAIL marks the path where nothing was thrown.
 */
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFabricaConexaoUni.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUHelperConexaoUni.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TFabricaConexaoUni, ServerTypesAreCaseSensitive) {
    auto ora = TFabricaConexaoUni::GetNewConexao("h", "SID", "ORA", "u", "p");
    EXPECT_EQ(ora->ProviderName(), "Oracle");
    // Oracle gets host, port and database joined in one text, so "h" and "SID" give "h:1521:SID";
    // PostgreSQL below keeps the port in a property of its own.
    EXPECT_EQ(ora->Server(), "h:1521:SID");
    EXPECT_EQ(ora->Database(), "SID");
    EXPECT_EQ(ora->SpecificOptions().Values("Oracle.Direct"), "True");
    EXPECT_FALSE(ora->Connected());

    auto pg = TFabricaConexaoUni::GetNewConexao("h", "base", "PG", "u", "p");
    EXPECT_EQ(pg->ProviderName(), "PostgreSQL");
    EXPECT_EQ(pg->Server(), "h");
    EXPECT_EQ(pg->Port(), 5432);
    EXPECT_EQ(pg->Username(), "u");

    // With the empty type nothing stands between the equals sign and the next word: "Parâmetro
    // pServerType= inválido!".
    for (const char* type : {"ora", "pg", "", "MSSQL"}) {
        try {
            TFabricaConexaoUni::GetNewConexao("h", "d", type, "u", "p");
            ADD_FAILURE() << type;
        } catch (const TKorvelException& e) {
            EXPECT_EQ(e.Message(), std::string("Parâmetro pServerType=") + type + " inválido!");
        }
    }
    EXPECT_EQ(TFabricaConexaoUni::BancoPeloIndice(0), "ORA");
    EXPECT_EQ(TFabricaConexaoUni::BancoPeloIndice(1), "PG");
    // An index without a server type gives empty text instead of an exception; GetNewConexao
    // refuses that text, as the loop above shows.
    EXPECT_EQ(TFabricaConexaoUni::BancoPeloIndice(2), "");
}

TEST(THelperConexaoUni, KindNumbersFromOutsideBecomeAKindOfTheEnumeration) {
    // 255 is the settings record's "none"; a kind that does not connect is refused, never undefined
    const struct {
        int Numero;
        TQualBanco Tipo;
    } casos[] = {{0, bdOracle}, {1, bdPostGreSQL}, {2, bdInterBase}, {3, bdSQLServer}, {4, bdMySQL},
                 {5, bdNenhum}, {6, bdNenhum},     {255, bdNenhum},  {-1, bdNenhum},   {INT_MIN, bdNenhum}};
    // 5 is the first number past bdMySQL, while -1 and INT_MIN cover the negative side, so
    // checking the upper end alone would not be enough.
    for (const auto& c : casos)
        EXPECT_EQ(QualBancoDoTipo(c.Numero), c.Tipo) << c.Numero;
    TDbConnection conn;
    try {
        THelperConexaoUni::ConectaPassandoDados(conn, QualBancoDoTipo(255), "h", "d", "u", "p");
        ADD_FAILURE() << "connected";
    } catch (const TKorvelException& e) {
        EXPECT_EQ(e.Message(), "Tipo de banco de dados inválido!");
    }
}

TEST(THelperConexaoUni, ConexaoMudouComparesServerDatabaseAndLogin) {
    TDbConnection c;
    c.SetProviderName("Oracle");
    c.SetServer("H:1521:S");
    c.SetUsername("U");
    c.SetPassword("P");
    const struct {
        int kind;
        const char *server, *db, *user, *pass;
        bool changed;
    } cases[] = {
        {0, "H", "S", "U", "P", false}, {0, "H", "S2", "U", "P", true}, {0, "H", "S", "U", "P2", true},
        {0, "h", "S", "U", "P", true},  {0, "H", "S", "u", "P", true},  {3, "X", "Y", "U", "P", false},
    };
    // For Oracle, "H" and "S" must match the joined "H:1521:S". Case counts in host and user, and
    // kind 3 reports no change although its server and database both differ.
    for (const auto& k : cases)
        EXPECT_EQ(THelperConexaoUni::ConexaoMudou(c, k.kind, k.server, k.db, k.user, k.pass), k.changed)
            << k.kind << k.server << k.db << k.user << k.pass;
    // User and password stay as set for Oracle, so the three checks below vary just server and
    // database.
    c.SetProviderName("PostgreSQL");
    c.SetServer("H");
    c.SetDatabase("B");
    EXPECT_FALSE(THelperConexaoUni::ConexaoMudou(c, 1, "H", "B", "U", "P"));
    EXPECT_TRUE(THelperConexaoUni::ConexaoMudou(c, 1, "H", "b", "U", "P"));
    EXPECT_TRUE(THelperConexaoUni::ConexaoMudou(c, 1, "H2", "B", "U", "P"));
}

TEST(THelperConexaoUni, OracleIsConfiguredAndAsksForItsOdbcDriver) {
    auto ora = TFabricaConexaoUni::GetNewConexao("h", "SID", "ORA", "u", "p");
    EXPECT_TRUE(TFuncoesUniDAC::IsOracle(ora.get()));
    EXPECT_FALSE(TFuncoesUniDAC::IsPostgreSQL(ora.get()));
    try {
        THelperConexaoUni::Conecta(*ora);
        FAIL();
    } catch (const TKorvelException& e) {
        // rfind with position 0 can match at the start alone, so this is a prefix test; the rest
        // of the message is free to vary.
        EXPECT_EQ(e.Message().rfind("Erro de conexão com o banco de dados!A conexão não informa o driver ODBC", 0), 0u)
            << e.Message();
        EXPECT_NE(e.Message().find("\r\nTipo: EDbConnectionError\r\nMensagem: "), std::string::npos) << e.Message();
    }
    // A connection that failed to open is reported as false, not by another exception.
    EXPECT_FALSE(THelperConexaoUni::VerificaConexao(ora.get()));
}

TEST(TFuncoesUniDAC, QueriesGetTheStandardOptions) {
    // A null connection is enough here, because the options are read and the query is never
    // opened.
    auto q = TFuncoesUniDAC::CriaQuery(nullptr);
    EXPECT_FALSE(q->CachedUpdates());
    EXPECT_FALSE(q->ReadOnly());
    EXPECT_FALSE(q->RequiredCheck());
    EXPECT_EQ(q->SpecificOptions().Values("PostgreSQL.ExtendedFieldsInfo"), "False");
    EXPECT_EQ(q->SpecificOptions().Values("PostgreSQL.UnknownAsString"), "True");
}

} // namespace
