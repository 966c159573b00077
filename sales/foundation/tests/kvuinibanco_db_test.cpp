// User settings kept in KV_INI.
#include "sales/foundation/KVUIniBanco.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TIniFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// Each test gets a connection loaded with demo rows and an INI file of known content. The process
// id in the file name keeps test programs running at the same time from overwriting each other's
// file.
class IniBanco : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(conn, db);
        Exec("SELECT carrega_demo_vendalo()");
        arquivo = TempDirectory() + "ini_banco_" + std::to_string(getpid()) + ".INI";
        Escreve(Original);
    }
    void TearDown() override {
        DeleteFile(arquivo);
        // The SQL dialect is set outside the fixture object, so it would stay on PostgreSQL for
        // whatever runs next if it were not put back here.
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    std::string Valor(const std::string& sql) { return korvel::test::Scalar(conn, sql, "<nenhum>", "<null>"); }
    void Escreve(const std::string& texto) {
        TStringList l;
        l.SetText(texto);
        l.SaveToFile(arquivo);
    }
    std::string Le() {
        TStringList l;
        l.LoadFromFile(arquivo);
        return l.Text();
    }

    // GERAL and IMP belong to the workstation, the other two sections to the user. Titulo brings
    // quotes and an accented letter into the round trip, and Filtro holds the user's own nickname
    // for the test that swaps it.
    static constexpr const char* Original = "[GERAL]\r\nServidor=srv01\r\n[TfrmPedix]\r\nLargura=800\r\n"
                                            "Titulo='Olá'\r\nFiltro=CAIXA\r\n[Config]\r\nImpressora=HP\r\n"
                                            "[IMP]\r\nPorta=LPT1\r\n";
    korvel::test::PgTestDatabase db;
    // Declared after db, so it is destroyed before it.
    TDbConnection conn;
    std::string arquivo;
};

TEST_F(IniBanco, StoredSettingsComeBack) {
    ASSERT_EQ(GravaIniBanco(conn, arquivo, "CAIXA", "001", "000003", "VENDALO"), "");
    // Only the workstation's sections stay in the file.
    EXPECT_EQ(Le(), "[GERAL]\r\nServidor=srv01\r\n[IMP]\r\nPorta=LPT1\r\n");
    // In the row, lines end in a lone CR and single quotes become double ones; loading turns both
    // back, as the next check shows.
    EXPECT_EQ(Valor("SELECT REGINI FROM KV_INI WHERE FILUSU = '001' AND CODUSU = '000003' AND MODULO = 'VENDALO'"),
              "[TfrmPedix]\rLargura=800\rTitulo=\"Olá\"\rFiltro=CAIXA\r[Config]\rImpressora=HP\r");

    TIniFile ini(arquivo);
    ASSERT_EQ(LeIniBanco(conn, ini, "CAIXA", "001", "000003", "VENDALO"), "");
    // The sections from the database come first and those that had stayed in the file follow, so
    // the order differs from Original although the content is the same.
    EXPECT_EQ(Le(), "[TfrmPedix]\r\nLargura=800\r\nTitulo='Olá'\r\nFiltro=CAIXA\r\n[Config]\r\nImpressora=HP\r\n"
                    "[GERAL]\r\nServidor=srv01\r\n[IMP]\r\nPorta=LPT1\r\n");
    EXPECT_EQ(ini.ReadString("TfrmPedix", "Titulo", ""), "'Olá'");
    EXPECT_EQ(ini.ReadString("GERAL", "Servidor", ""), "srv01");

    // A second store updates the row.
    ini.WriteString("Config", "Impressora", "Epson");
    // GravaIniBanco gets just the path, not the ini object, so Epson can reach the row only if
    // WriteString has already put it in the file.
    ASSERT_EQ(GravaIniBanco(conn, arquivo, "CAIXA", "001", "000003", "VENDALO"), "");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_INI"), "1");
    ASSERT_EQ(LeIniBanco(conn, ini, "CAIXA", "001", "000003", "VENDALO"), "");
    EXPECT_EQ(ini.ReadString("Config", "Impressora", ""), "Epson");
}

TEST_F(IniBanco, UserWithLocalSettingsOnly) {
    // With CFGINI 'F' both calls succeed with an empty text but do nothing: no row is made and the
    // file is not cleaned.
    Exec("UPDATE KV_USU SET CFGINI = 'F' WHERE APEUSU = 'CAIXA'");
    EXPECT_EQ(GravaIniBanco(conn, arquivo, "CAIXA", "001", "000003", "VENDALO"), "");
    TIniFile ini(arquivo);
    EXPECT_EQ(LeIniBanco(conn, ini, "CAIXA", "001", "000003", "VENDALO"), "");
    EXPECT_EQ(Le(), Original);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_INI"), "0");
}

TEST_F(IniBanco, UserTakesAnotherUsersSettings) {
    ASSERT_EQ(GravaIniBanco(conn, arquivo, "CAIXA", "001", "000003", "VENDALO"), "");
    // FILINI and CODINI point at user 001/000003, so BETO reads the row that CAIXA stored above.
    Exec("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CFGINI, FILINI, CODINI, SIGNAT) VALUES ('001', '000030', "
         "'BETO', '0000000030', 'T', '001', '000003', 2)");
    Escreve("[GERAL]\r\nServidor=srv02\r\n[Local]\r\nX=1\r\n");
    // Storing leaves the other user's row alone and only cleans the file.
    EXPECT_EQ(GravaIniBanco(conn, arquivo, "BETO", "001", "000030", "VENDALO"), "");
    // The Local section is gone from the file although it was not stored anywhere.
    EXPECT_EQ(Le(), "[GERAL]\r\nServidor=srv02\r\n");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_INI"), "1");
    TIniFile ini(arquivo);
    ASSERT_EQ(LeIniBanco(conn, ini, "BETO", "001", "000030", "VENDALO"), "");
    // The stored line is Filtro=CAIXA; loading puts the reader's nickname in place of the owner's.
    EXPECT_EQ(ini.ReadString("TfrmPedix", "Filtro", ""), "BETO");
    EXPECT_EQ(ini.ReadString("TfrmPedix", "Titulo", ""), "'Olá'");
    EXPECT_EQ(ini.ReadString("GERAL", "Servidor", ""), "srv02");
}

TEST_F(IniBanco, ErrorsComeBackAsText) {
    TDbConnection fechada;
    // The connection was never opened. rfind with position 0 tests for the prefix alone, so the
    // rest of the message may vary.
    EXPECT_EQ(GravaIniBanco(fechada, arquivo, "CAIXA", "001", "000003", "VENDALO").rfind("Erro: ", 0), 0u);
    TIniFile ini(arquivo);
    EXPECT_EQ(LeIniBanco(fechada, ini, "CAIXA", "001", "000003", "VENDALO").rfind("Erro: ", 0), 0u);
    // A failed store must not clean the file, or the user's sections would be lost in both places.
    EXPECT_EQ(Le(), Original);
}

TEST_F(IniBanco, LocalCleaningKeepsTheChosenSections) {
    // With these flags GERAL is dropped and IMP stays, whereas the store in the tests above keeps
    // both.
    LimpaIniLocal(false, true, arquivo);
    EXPECT_EQ(Le(), "[IMP]\r\nPorta=LPT1\r\n");
}

} // namespace
