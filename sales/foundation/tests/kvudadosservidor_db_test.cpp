// What the program asks the database about itself.
#include "sales/foundation/KVUDadosServidor.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Gives each test its own demo database. Members are destroyed in reverse order, so conn goes
// before db, which keeps the database object alive as long as the connection that uses it.
class DadosServidorBanco : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::OpenTestConnection(conn, db);
        Exec("SELECT carrega_demo_vendalo()");
    }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }

    korvel::test::PgTestDatabase db;
    TDbConnection conn;
};

TEST_F(DadosServidorBanco, ServerTimeOrTheWorkstationsWhenUnreachable) {
    // The values compared count days, so one second is 1/86400. The five-second margin allows for
    // the time between the two clock reads.
    const double segundo = 1.0 / 86400;
    EXPECT_LT(std::fabs(ObtemDataHoraServidor(conn).Val - Now().Val), 5 * segundo);
    TDbConnection fechada;
    EXPECT_LT(std::fabs(ObtemDataHoraServidor(fechada).Val - Now().Val), 5 * segundo);
}

TEST_F(DadosServidorBanco, ReportFolders) {
    // no folder named: the user's own, under the data folder, made at once
    const TTempDirectory dados("dados-usuario");
    // Points the data folder at a temporary directory, so the folder made by the call lands there
    // and not in the real user's home. The path already ends in a separator, as "korvel/" is
    // appended straight to it.
    setenv("XDG_DATA_HOME", dados.Path().c_str(), 1);
    const std::string usuario = dados.Path() + "korvel/vendalo/relatorios/";
    EXPECT_EQ(ObtemDiretorioRelatorios(conn), usuario);
    EXPECT_TRUE(DirectoryExists(usuario));
    TDbConnection fechada;
    EXPECT_EQ(ObtemDiretorioRelatorios(fechada), usuario);
    unsetenv("XDG_DATA_HOME");
    // The subfolder is the text after '=', with its own backslashes stripped. It is added only
    // when RBPATH ends in a separator: "C:\REL\" gives "C:\REL\VEN\", but "C:\REL" just gains its
    // separator. The separator style follows the path.
    const struct {
        const char* rbpath;
        const char* relatorio;
        const char* esperado;
    } casos[] = {
        {"C:\\REL\\", "Vendas=VEN", "C:\\REL\\VEN\\"},
        {"C:\\REL\\", "Vendas=\\VEN\\", "C:\\REL\\VEN\\"},
        {"C:\\REL", "Vendas=VEN", "C:\\REL\\"},
        {"/srv/relatorios/", "Vendas=VEN", "/srv/relatorios/VEN/"},
        {"/srv/relatorios/", "Vendas", "/srv/relatorios/"},
    };
    for (const auto& c : casos) {
        TDbQuery q(&conn);
        q.SQL().Add("UPDATE KV_CFG SET RBPATH = :RBPATH");
        q.ParamByName("RBPATH").SetAsString(c.rbpath);
        q.ExecSQL();
        EXPECT_EQ(ObtemCaminhoRelatorio(conn, c.relatorio, ""), c.esperado) << c.rbpath << " " << c.relatorio;
    }
    // A folder passed as the third argument wins over RBPATH, still "/srv/relatorios/" from the
    // last case, and gets no subfolder.
    EXPECT_EQ(ObtemCaminhoRelatorio(conn, "Vendas=VEN", "/outra/"), "/outra/");
}

TEST_F(DadosServidorBanco, SchemaOwnerAndRelease) {
    const TDadosDonoBanco dono = ObtemDadosDonoBanco(conn);
    EXPECT_EQ(dono.Dono, "POSTGRES"); // the role that owns the tables
    EXPECT_EQ(dono.Dados, "pg_default");
    EXPECT_EQ(ObtemDonoBanco(conn, true), "POSTGRES");
    TDbConnection fechada;
    EXPECT_EQ(ObtemDadosDonoBanco(fechada).Dono, "KORVEL");
    EXPECT_EQ(ObtemDadosDonoBanco(fechada).Indice, "KORVEL_INDEX");
    // Depends on the earlier read with true. The KORVEL fallback returned for the closed
    // connection in between must not replace the kept owner.
    EXPECT_EQ(ObtemDonoBanco(fechada, false), "POSTGRES"); // kept from the last read

    EXPECT_EQ(ObtemVersaoBase(nullptr), "base 0");
    EXPECT_EQ(ObtemVersaoBase(&fechada), "base 0");
    Exec("UPDATE KV_IDF SET RELEASE = 7");
    EXPECT_EQ(ObtemReleaseBase(&conn), 7);
    EXPECT_EQ(ObtemVersaoBase(&conn), "base 7");

    EXPECT_TRUE(VerificaBancoSessao(&conn));
    EXPECT_FALSE(VerificaBancoSessao(&fechada));
    EXPECT_FALSE(VerificaBancoSessao(nullptr));
}

TEST_F(DadosServidorBanco, TraceSwitchFileAndScratchFiles) {
    const std::string chave = ExecutableDirectory() + "ALTERSYS.TXT";
    // The temporary stream closes at the end of this statement, so the switch file is complete on
    // disk before the trace call.
    std::ofstream(chave).put('x');
    AtivaTraceSQL(conn); // refused by this server: ignored
    DeleteFile(chave);
    conn.StartTransaction(); // the connection goes on as before
    conn.Rollback();

    const std::string arquivo = CriaTabelaTemporaria();
    ASSERT_FALSE(arquivo.empty());
    EXPECT_EQ(ExtractFilePath(arquivo), TempDirectory());
    EXPECT_EQ(ExtractFileName(arquivo).substr(0, 1), "$");
    EXPECT_EQ(ExtractFileExt(arquivo), ".DB");
    EXPECT_TRUE(FileExists(arquivo));
    EXPECT_EQ(FileSize(arquivo), 0);
    // Called while the first file still exists, so the second name has to differ.
    const std::string outro = CriaTabelaTemporaria();
    EXPECT_NE(outro, arquivo);
    DeleteFile(arquivo);
    DeleteFile(outro);
}

} // namespace
