// New codes from the KV_COD counters, checked against the numbered table, on the real server.
#include "sales/foundation/KVUNovoCodigo.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/MessageBox.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class NovoCodigoBanco : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(conn, db);
        // The DAV table as far as the counters see it (the DAV area may define it in full).
        Exec("CREATE TABLE IF NOT EXISTS kv_orc (codfil VARCHAR(3), tipped VARCHAR(1), numped VARCHAR(8))");
        dav.SQL().Add("SELECT NUMPED FROM KV_ORC WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED");
    }
    void TearDown() override { vendalo::SetTipoBancoSQL(vendalo::tbOracle); }

    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    std::string Valor(const std::string& sql) { return korvel::test::Scalar(conn, sql, "<nenhum>", "<null>"); }
    double NumeroDav(TDbConnection& c, TDbDataSet& destino) {
        return NovoCodigoUni(true, "ORC", "DAV", U'0', &c, "", true, 8, "001", "NUMPED", "CODFIL", destino);
    }

    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    TDbDataSet dav{&conn};
    std::vector<TMessageRequest> mensagens;
    TMessageAnswererScope respostas{[this](const TMessageRequest& r) {
        mensagens.push_back(r);
        return idOK;
    }};
};

TEST_F(NovoCodigoBanco, CounterBehindTheTableSkipsTheTakenCode) {
    Exec("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'ORC', 40)");
    Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED) VALUES ('001', '1', '00000041')");
    EXPECT_EQ(NumeroDav(conn, dav), 42);
    EXPECT_EQ(Valor("SELECT ULTCOD FROM KV_COD WHERE FILCOD = '001' AND CODTAB = 'ORC'"), "42");
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_TRUE(mensagens.empty());
    // The next request goes on from the counter.
    EXPECT_EQ(NumeroDav(conn, dav), 43);
}

TEST_F(NovoCodigoBanco, FirstRequestOfABranchStartsFromTheHighestCode) {
    Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED) VALUES ('001', '1', '00000007'), ('002', '1', '00000090')");
    EXPECT_EQ(NumeroDav(conn, dav), 8);
    EXPECT_EQ(Valor("SELECT ULTCOD FROM KV_COD WHERE FILCOD = '001' AND CODTAB = 'ORC'"), "8");
    // codes that are no number (written by another program) are passed over; numbers of other widths count
    Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED) VALUES ('004', '1', 'SE000001'), ('004', '1', ' 12 '),"
         " ('004', '1', '9'), ('004', '1', '1E5'), ('004', '1', '-3'), ('005', '1', 'SE000001')");
    EXPECT_EQ(NovoCodigoUni(true, "ORC", "DAV", U'0', &conn, "", true, 8, "004", "NUMPED", "CODFIL", dav), 13);
    EXPECT_EQ(NovoCodigoUni(true, "ORC", "DAV", U'0', &conn, "", true, 8, "005", "NUMPED", "CODFIL", dav), 1);
    EXPECT_TRUE(mensagens.empty());
    // A branch without rows starts at 1.
    EXPECT_EQ(NovoCodigoUni(true, "ORC", "DAV", U'0', &conn, "", true, 8, "003", "NUMPED", "CODFIL", dav), 1);
}

TEST_F(NovoCodigoBanco, OwnTransactionInsideTheCallersOneIsRefused) {
    conn.StartTransaction();
    EXPECT_EQ(NumeroDav(conn, dav), -1);
    conn.Rollback();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_COD"), "0");
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Text, "Não foi possível encontrar o próximo código para DAV");
    EXPECT_EQ(mensagens[0].Caption, "Erro nº -1");
    EXPECT_EQ(mensagens[0].Icon, miError);
}

// Every code reported taken: after five tries that were never final no code is handed out
// (the unchecked value of the fifth try would be a duplicate).
TEST_F(NovoCodigoBanco, NoFinalTryGivesNoCode) {
    Exec("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'ORC', 10)");
    TDbDataSet semVaga(&conn);
    semVaga.SQL().Add("SELECT 1 AS OCUPADO FROM DUAL WHERE CAST(:CODFIL AS VARCHAR) IS NOT NULL");
    semVaga.SQL().Add("   AND CAST(:NUMPED AS VARCHAR) IS NOT NULL");
    EXPECT_LT(
        GeraNovoCodigoUni(true, "ORC", "DAV", U'0', &conn, "", true, 8, "", "001", "", "NUMPED", "CODFIL", semVaga), 1);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Caption, "Erro nº 0");
    EXPECT_EQ(Valor("SELECT ULTCOD FROM KV_COD WHERE FILCOD = '001' AND CODTAB = 'ORC'"), "10");
}

// Without own transaction the code goes into the caller's row: blank-padded, with SIGNAT 2 where
// the row has it, branch and series.
TEST_F(NovoCodigoBanco, CodeIsWrittenIntoTheCallersRow) {
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('001', '    41', 'Ana')");
    Exec("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'CLI', 40)");
    TDbDataSet cliente(&conn);
    cliente.SQL().Add("SELECT FILCLI, CODCLI, NOMCLI, SIGNAT FROM KV_CLI WHERE 1 = 0");
    cliente.Open();
    cliente.Insert();
    EXPECT_EQ(NovoCodigo(false, "CLI", "Parceiro", "", true, 6, "001", "CODCLI", "FILCLI", cliente), 42);
    EXPECT_EQ(cliente.FieldByName("CODCLI").AsString(), "    42");
    EXPECT_EQ(cliente.FieldByName("FILCLI").AsString(), "001");
    EXPECT_EQ(cliente.FieldByName("SIGNAT").AsInteger(), 2);
    EXPECT_EQ(Valor("SELECT ULTCOD FROM KV_COD WHERE FILCOD = '001' AND CODTAB = 'CLI'"), "42");

    // Per series, into a row without SIGNAT; the counter of the series is made on first use.
    Exec("CREATE TABLE kv_tqs (codfil VARCHAR(3), codser VARCHAR(5), numren VARCHAR(6))");
    Exec("INSERT INTO KV_TQS VALUES ('001', 'A', '     5'), ('001', 'B', '     9')");
    TDbDataSet renegociacao(&conn);
    renegociacao.SQL().Add("SELECT CODFIL, CODSER, NUMREN FROM KV_TQS WHERE 1 = 0");
    renegociacao.Open();
    renegociacao.Insert();
    EXPECT_EQ(
        GeraNovoCodigo(false, "TQS", "Vendas", "", true, 6, "A", "001", "CODSER", "NUMREN", "CODFIL", renegociacao), 6);
    EXPECT_EQ(renegociacao.FieldByName("NUMREN").AsString(), "     6");
    EXPECT_EQ(renegociacao.FieldByName("CODSER").AsString(), "A");
    EXPECT_EQ(Valor("SELECT CODSER || '=' || ULTCOD FROM KV_COD WHERE CODTAB = 'TQS'"), "A=6");
    EXPECT_TRUE(mensagens.empty());
}

// Counter writes that always fail use up the five tries; the caller's row starts again as a new insert.
TEST_F(NovoCodigoBanco, FailedCounterWritesRestartTheCallersRow) {
    Exec("ALTER TABLE KV_COD ADD CONSTRAINT CK_COD_ULTCOD CHECK (ULTCOD < 0)");
    TDbDataSet cliente(&conn);
    cliente.SQL().Add("SELECT FILCLI, CODCLI, NOMCLI FROM KV_CLI WHERE 1 = 0");
    cliente.Open();
    cliente.Insert();
    cliente.FieldByName("NOMCLI").SetAsString("Ana");
    EXPECT_EQ(NovoCodigo(false, "CLI", "Parceiro", "", true, 6, "001", "CODCLI", "FILCLI", cliente), 0);
    EXPECT_EQ(cliente.State(), dsInsert);
    EXPECT_TRUE(cliente.FieldByName("NOMCLI").IsNull());
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Text, "Não foi possível encontrar o próximo código para Parceiro");
    EXPECT_EQ(mensagens[0].Caption, "Erro nº 0");
}

TEST_F(NovoCodigoBanco, HighestCodeExpressionFollowsTheTable) {
    // the operations table as far as the counter sees it, in place of the schema's
    Exec("DROP TABLE kv_ope CASCADE");
    Exec("CREATE TABLE kv_ope (codfil VARCHAR(3), codope VARCHAR(6))");
    Exec("INSERT INTO KV_OPE VALUES ('001', '9'), ('001', '-12'), ('001', '10')");
    // Texts compared as zero-padded absolute values: 12 is the highest, not "9".
    EXPECT_EQ(MaiorCodigoTabela(conn, "KV_OPE", 6, "", "001", "", "CODOPE", "CODFIL"), 12);
    Exec("INSERT INTO KV_FIN (CODFIL, SEQUEN, NUMFIN) VALUES ('001', '1', '0000041001000'), ('001', '2', "
         "'0000007001000')");
    EXPECT_EQ(MaiorCodigoTabelaUni(conn, "KV_FIN", 7, "", "001", "", "NUMFIN", "CODFIL"), 41);
    EXPECT_EQ(MaiorCodigoTabelaUni(conn, "KV_FIN", 7, "", "002", "", "NUMFIN", "CODFIL"), 0);

    // "SAN" numbers KV_FIN: the code checked there is the number, the branch and "000".
    Exec("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('001', 'SAN', 40)");
    TDbDataSet fin(&conn);
    fin.SQL().Add("SELECT NUMFIN FROM KV_FIN WHERE CODFIL = :CODFIL AND NUMFIN = :NUMFIN");
    EXPECT_EQ(NovoCodigoUni(true, "SAN", "Sangria", U'0', &conn, "", true, 7, "001", "NUMFIN", "CODFIL", fin), 42);
}

// Eight programs take 200 DAV numbers each from one counter, saving each DAV as they go.
TEST_F(NovoCodigoBanco, ConcurrentProgramsGetDistinctCodes) {
    constexpr int Processos = 8;
    constexpr int Codigos = 200;
    std::vector<pid_t> filhos;
    for (int p = 0; p < Processos; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int falhas = 0;
            try {
                TDbConnection minha;
                korvel::test::OpenTestConnection(minha, db);
                TDbDataSet destino(&minha);
                destino.SQL().Add("SELECT NUMPED FROM KV_ORC WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED");
                for (int i = 0; i < Codigos; ++i) {
                    const double codigo = NumeroDav(minha, destino);
                    if (codigo < 1) {
                        ++falhas;
                        continue;
                    }
                    TDbQuery grava(&minha);
                    grava.SQL().Add("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED) VALUES ('001', '1', :NUMPED)");
                    grava.ParamByName("NUMPED").SetAsString(PadLeft(std::to_string(int64_t(codigo)), 8, U'0'));
                    grava.ExecSQL();
                }
            } catch (const std::exception&) {
                _exit(2);
            }
            _exit(falhas == 0 ? 0 : 1);
        }
        filhos.push_back(pid);
    }
    for (pid_t pid : filhos) {
        int estado = 0;
        ASSERT_EQ(waitpid(pid, &estado, 0), pid);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "status " << estado;
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) || '/' || COUNT(DISTINCT NUMPED) FROM KV_ORC"), "1600/1600");
    EXPECT_EQ(Valor("SELECT MIN(NUMPED) || '-' || MAX(NUMPED) FROM KV_ORC"), "00000001-00001600");
    EXPECT_EQ(Valor("SELECT ULTCOD FROM KV_COD WHERE FILCOD = '001' AND CODTAB = 'ORC'"), "1600");
}

} // namespace
