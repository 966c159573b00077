/*
 * Writes profile files into a temporary XDG_CONFIG_HOME, looks the profiles up by name and checks
 * what was read from them. The first test compares the waits a profile states with the defaults of
 * one that leaves them out. The second carries host, database, waits and transport from the
 * profile into a TDbConnection and checks the error of an Open that must fail. The environment
 * variable and the default transport belong to the whole process, so each is saved first and put
 * back once used.
 */
#include "sales/shell/PerfisConexao.h"

#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

// The waits of a profile's connections: what the file says, the defaults where it is silent or negative.
TEST(PerfisConexao, WaitsOfEachAliasWithTheirDefaults) {
    TTempDirectory pasta("perfis");
    const char* antes = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    const std::string anterior = antes ? antes : "";
    ::setenv("XDG_CONFIG_HOME", pasta.Path().c_str(), 1);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the lookups. The variable must be set by now, for the path to fall in the temporary
    // folder.
    std::ofstream(ArquivoPerfisConexao())
        << "[LOJA]\ndriver=PostgreSQL\nhost=/tmp\nport=5433\ndatabase=korvel\n"
           "connect_timeout=3\nkeepalives=0\nkeepalives_idle=-4\nstatement_timeout=0\n"
           "statement_margin=2\n"
           "[PADRAO]\ndriver=PostgreSQL\nhost=servidor\ndatabase=korvel\n";
    TPerfilConexao loja, padrao;
    // Asked for in lower case while the section is [LOJA]: the lookup must ignore case.
    ASSERT_TRUE(LocalizaPerfilConexao("loja", loja));
    ASSERT_TRUE(LocalizaPerfilConexao("PADRAO", padrao));
    if (anterior.empty())
        ::unsetenv("XDG_CONFIG_HOME");
    else
        ::setenv("XDG_CONFIG_HOME", anterior.c_str(), 1);

    EXPECT_EQ(loja.Porta, 5433);
    EXPECT_EQ(loja.Esperas.ConnectTimeout, 3);
    EXPECT_FALSE(loja.Esperas.KeepAlives);
    // The file says -4, and a negative wait gives way to the default of 30.
    EXPECT_EQ(loja.Esperas.KeepAliveIdle, 30);
    EXPECT_EQ(padrao.Esperas.ConnectTimeout, 10);
    EXPECT_TRUE(padrao.Esperas.KeepAlives);
    EXPECT_EQ(padrao.Esperas.KeepAliveIdle, 30);
    EXPECT_EQ(padrao.Esperas.KeepAliveInterval, 10);
    EXPECT_EQ(padrao.Esperas.KeepAliveCount, 3);
    // Zero is a value of its own, unlike a negative one: the file's 0 stays 0 and does not become
    // the 120 of a silent profile.
    EXPECT_EQ(loja.Esperas.StatementTimeout, 0);
    EXPECT_EQ(loja.Esperas.StatementMargin, 2);
    // a profile silent on it still bounds every statement
    EXPECT_EQ(padrao.Esperas.StatementTimeout, 120);
    EXPECT_EQ(padrao.Esperas.StatementMargin, 5);
}

// An Oracle profile reaches the ODBC driver manager with the driver it names; one that is not registered is named
// back with the key to fix, and the password never shows.
TEST(PerfisConexao, AnOracleProfileOpensThroughTheOdbcDriverItNames) {
    TTempDirectory pasta("perfis_odbc");
    const char* antes = std::getenv("XDG_CONFIG_HOME");
    const std::string anterior = antes ? antes : "";
    ::setenv("XDG_CONFIG_HOME", pasta.Path().c_str(), 1);
    std::ofstream(ArquivoPerfisConexao()) << "[MATRIZ]\ndriver=Oracle\nhost=127.0.0.1\nport=1\ndatabase=XE\n"
                                             "odbc_driver=Oracle 19 ODBC driver da matriz\nconnect_timeout=2\n";
    TPerfilConexao matriz;
    ASSERT_TRUE(LocalizaPerfilConexao("matriz", matriz));
    if (anterior.empty())
        ::unsetenv("XDG_CONFIG_HOME");
    else
        ::setenv("XDG_CONFIG_HOME", anterior.c_str(), 1);
    EXPECT_EQ(matriz.DriverOdbc, "Oracle 19 ODBC driver da matriz");

    TDbConnection bde;
    bde.SetProviderName("Oracle");
    bde.SetServer(matriz.Host + ":1:" + matriz.Banco);
    bde.SetUsername("korvel");
    bde.SetPassword("senha-da-matriz");
    bde.SetWaits(matriz.Esperas);
    // Kept so that both ways out, the unexpected success and the caught error, can put it back.
    const TDbTransport transporteAntes = DefaultDbTransport();
    SetDefaultDbTransport(TransportePerfil(matriz));
    try {
        bde.Open();
        SetDefaultDbTransport(transporteAntes);
        // FAIL returns from the test at once, so the transport has to be restored before it.
        FAIL() << "opened";
    } catch (const EDbConnectionError& e) {
        SetDefaultDbTransport(transporteAntes);
        EXPECT_NE(e.Message().find("\"Oracle 19 ODBC driver da matriz\""), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("odbc_driver"), std::string::npos) << e.Message();
        EXPECT_EQ(e.Message().find("senha-da-matriz"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(bde.Connected());
}
