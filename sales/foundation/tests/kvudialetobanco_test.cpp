/*
 * Checks, without a server, the exact text that the dialect functions build for each database
 * kind. The kind is one setting for the whole process: a test sets it with SetTipoBancoSQL, then
 * calls functions that read it without taking it as an argument, and the fixture puts Oracle back
 * afterwards. A test that sets nothing therefore runs as Oracle. Where a statement is compared
 * whole, even a changed blank or line break fails the test. Input that cannot be quoted is
 * expected to raise an Exception, while a kind with no such statement gives an empty text.
 */
#include "sales/foundation/KVUDialetoBanco.h"

#include "platform/db/TDbParam.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <string>

using namespace vendalo;

namespace {

// Sets the kind for one test and puts back the start value.
class DialetoBanco : public ::testing::Test {
protected:
    // Runs after a failed test too, so one failure does not leave the wrong kind for the next
    // test.
    void TearDown() override { SetTipoBancoSQL(tbOracle); }
};

// Joins the lines with CR LF and puts none at the end, the form in which the tree query is
// returned. A separator goes in only once there is text, so an empty first line would vanish.
std::string Linhas(std::initializer_list<const char*> linhas) {
    std::string r;
    for (const char* l : linhas) {
        if (!r.empty())
            r += "\r\n";
        r += l;
    }
    return r;
}

} // namespace

TEST_F(DialetoBanco, KindStartsAsOracleAndNamesEveryByte) {
    EXPECT_EQ(GetTipoBancoSQL(), tbOracle);
    // Both 5 and 255 are named "Nenhum", but the getter still returns the byte as it was set: an
    // unknown kind is stored and not replaced.
    const struct {
        uint8_t tipo;
        const char* nome;
    } casos[] = {{0, "Oracle"}, {1, "PostGreSQL"}, {2, "bdInterBase"}, {3, "SQLServer"},
                 {4, "MySQL"},  {5, "Nenhum"},     {255, "Nenhum"}};
    for (const auto& c : casos) {
        SetTipoBancoSQL(c.tipo);
        EXPECT_EQ(GetTipoBancoSQL(), c.tipo);
        // The cast is for the failure message, as a uint8_t would be printed as a character.
        EXPECT_EQ(NomeTipoBanco(), c.nome) << int(c.tipo);
    }
}

TEST_F(DialetoBanco, StatementTextsPerKind) {
    struct Caso {
        uint8_t tipo;
        std::string expressao, bloco, identificador, sequencia, idLinha;
    };
    // PostgreSQL folds names to lower case, while the other kinds here use upper case. Kinds 3 and
    // 5 have no text for the statements or the row id, so a caller must be ready for an empty
    // string.
    const Caso casos[] = {
        {0, "DECLARE v varchar2(254); BEGIN v:= F(1); END;", "BEGIN P(1,'a'); END;", "KV_ORC",
         "SELECT CAST(SQUID.NextVal AS VARCHAR(10)) as SEQUEN FROM dual", "ROWID"},
        {1, "select F(1);", "select P(1,'a') ;", "kv_orc", "SELECT CAST(NextVal('SQUID') AS VARCHAR(10)) as SEQUEN",
         "CTID"},
        {3, "", "", "KV_ORC", "", ""},
        {5, "", "", "KV_ORC", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.tipo));
        SetTipoBancoSQL(c.tipo);
        EXPECT_EQ(SqlExpressaoBanco("F(1)"), c.expressao);
        EXPECT_EQ(BlocoProcedimentoSQL("P", "1,'a'"), c.bloco);
        EXPECT_EQ(IdentificadorBanco("Kv_Orc"), c.identificador);
        EXPECT_EQ(SQLProximoValorSequencia("SQUID"), c.sequencia);
        EXPECT_EQ(ColunaIdLinha(), c.idLinha);
    }
}

TEST_F(DialetoBanco, DbaTestOnlyOnOracleWithBoundGrantee) {
    EXPECT_EQ(SQLUsuarioDBA(), "SELECT GRANTEE FROM DBA_ROLE_PRIVS WHERE GRANTEE = :GRANTEE AND GRANTED_ROLE = 'DBA'");
    SetTipoBancoSQL(tbPostgreSQL);
    // An empty text means there is no such test on this kind, so it must not be sent to the
    // server.
    EXPECT_EQ(SQLUsuarioDBA(), "");
}

TEST_F(DialetoBanco, RowLimitByWhereItApplies) {
    // The Oracle limit begins with AND and so only fits after an existing WHERE condition, while
    // LIMIT stands on its own at the end. The place code is case-sensitive: "t" gives nothing
    // where "T" gives a limit.
    const struct {
        uint8_t tipo;
        const char* onde;
        const char* esperado;
    } casos[] = {
        {0, "O", "   AND ROWNUM<=10"}, {0, "T", "   AND ROWNUM<=10"}, {0, "P", ""}, {1, "O", ""},
        {1, "T", " LIMIT 10"},         {1, "P", " LIMIT 10"},         {1, "t", ""}, {2, "T", ""},
    };
    for (const auto& c : casos) {
        SetTipoBancoSQL(c.tipo);
        EXPECT_EQ(LimiteLinhasSQL(10, c.onde), c.esperado) << int(c.tipo) << " " << c.onde;
    }
}

TEST_F(DialetoBanco, PasswordChangeQuotesNameAndPasswordOnPostgreSQL) {
    SetTipoBancoSQL(tbPostgreSQL);
    // A quote is doubled inside its own kind of quoting: " in the name, ' in the password. A
    // backslash also switches the literal to the E form and is doubled, so c:\d' becomes
    // E'c:\\d'''.
    const struct {
        const char* usuario;
        const char* senha;
        const char* esperado;
    } casos[] = {
        {"GERENTE", "Balcao48", "ALTER USER \"GERENTE\" WITH PASSWORD 'Balcao48'"},
        {"joao", "a'b", "ALTER USER \"joao\" WITH PASSWORD 'a''b'"},
        {"x\"; DROP ROLE y; --", "p", "ALTER USER \"x\"\"; DROP ROLE y; --\" WITH PASSWORD 'p'"},
        {"JOSÉ", "x'; DROP TABLE kv_usu; --", "ALTER USER \"JOSÉ\" WITH PASSWORD 'x''; DROP TABLE kv_usu; --'"},
        {"A", "c:\\d'", "ALTER USER \"A\" WITH PASSWORD E'c:\\\\d'''"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SQLAlteraSenhaBanco(c.usuario, c.senha), c.esperado);
    // The explicit length keeps the zero byte in the string; a plain literal would end at "A" and
    // test nothing. Such text has to be refused because a statement handed over as a C string
    // would be cut at that byte.
    EXPECT_THROW(SQLAlteraSenhaBanco(std::string("A\0B", 3), "p"), Exception);
    EXPECT_THROW(SQLAlteraSenhaBanco("A", std::string("p\0'", 3)), Exception);
}

TEST_F(DialetoBanco, PasswordChangeOnOracleRefusesWhatItCannotQuote) {
    // The Oracle password stands in double quotes, so an apostrophe passes unchanged and a double
    // quote is refused.
    EXPECT_EQ(SQLAlteraSenhaBanco("GERENTE", "Bal'cao"), "ALTER USER GERENTE IDENTIFIED BY \"Bal'cao\"");
    EXPECT_THROW(SQLAlteraSenhaBanco("GERENTE", "a\"b"), Exception);
    // The Oracle user name is written without quotes, so only a plain identifier is accepted: not
    // empty, no leading digit, and no blank, semicolon or quote.
    for (const char* usuario : {"", "1ABC", "A B", "A;DROP", "A\"B"})
        EXPECT_THROW(SQLAlteraSenhaBanco(usuario, "senha"), Exception) << usuario;
    SetTipoBancoSQL(tbMySQL);
    EXPECT_EQ(SQLAlteraSenhaBanco("A", "b"), "");
}

TEST_F(DialetoBanco, TreeQueryOnOracle) {
    EXPECT_EQ(
        SQLArvore("DESTEQ", "KV_TEQ", "CODFIL||SEQUEN", "FILPAI||SEQPAI", "", true),
        Linhas({"SELECT CODFIL||SEQUEN as codigo, FILPAI||SEQPAI as codpai, level as nivel, rownum as ordem DESTEQ",
                "  FROM KV_TEQ", "CONNECT BY PRIOR (CODFIL||SEQUEN) = (FILPAI||SEQPAI)",
                "  START WITH (FILPAI||SEQPAI) is null "}));
    // The start key is a literal, its quotes doubled.
    EXPECT_EQ(
        SQLArvore("DESTEQ", "KV_TEQ", "K", "P", "001'1", false),
        Linhas({"SELECT DESTEQ", "  FROM KV_TEQ", "CONNECT BY PRIOR (K) = (P)", "  START WITH (K) = ('001''1')"}));
}

TEST_F(DialetoBanco, TreeQueryOnPostgreSQL) {
    SetTipoBancoSQL(tbPostgreSQL);
    // The inner SELECT is itself a literal handed to connectby, so its own quotes are doubled.
    // Rows without a parent are hung under the artificial key 'NULL', which the last line filters
    // out again. Each field of the comma list gets its own "t." prefix.
    EXPECT_EQ(
        SQLArvore("DESTEQ,CODFIL", "KV_TEQ", "CODFIL||SEQUEN", "FILPAI||SEQPAI", "", true),
        Linhas({"SELECT   c.conn_codigo as codigo, case c.conn_codpai when 'NULL' then null ",
                "                               else c.conn_codpai",
                "   end as codpai, c.level as nivel, c.ordem-1 as ordem ,  t.DESTEQ,t.CODFIL",
                "  FROM connectby('(select to_char(''NULL'') as filho, ",
                "                           to_char(null) as pai,", "                           0 as ordem          ",
                "                      from dual", "                    union all  ",
                "                    select to_char(CODFIL||SEQUEN) as filho,",
                "                           coalesce(to_char(FILPAI||SEQPAI),''NULL'') as pai,",
                "                           0 as ordem          ",
                " from KV_TEQ int) tab', 'filho', 'pai', 'ordem','NULL', 0, '~')",
                "       AS c (conn_codigo VARCHAR, conn_codpai VARCHAR, level int, arvore text, ordem int)",
                "       INNER JOIN KV_TEQ t ON c.conn_codigo  = (CODFIL||SEQUEN)", " where conn_codigo<>'NULL' "}));
    // A start key with a quote stays inside its literal.
    const std::string sql = SQLArvore("DESTEQ", "KV_TEQ", "K", "P", "0'1", false);
    EXPECT_EQ(sql.substr(0, sql.find("\r\n")), "SELECT  t.DESTEQ");
    // The start key is an argument of connectby outside the inner SELECT, so its quote is doubled
    // once: 0'1 becomes '0''1'.
    EXPECT_NE(sql.find("'ordem','0''1', 0, '~')"), std::string::npos) << sql;
}

TEST_F(DialetoBanco, MemoParameterWithEmptyTextIsNull) {
    TDbParam p("REGINI");
    DefineParametroMemo(p, "[Config]\r\nA=1\r\n");
    EXPECT_EQ(p.DataType(), ftMemo);
    EXPECT_FALSE(p.IsNull());
    EXPECT_EQ(p.AsString(), "[Config]\r\nA=1\r\n");
    // Reuses the parameter that already holds text: the empty text must clear the old value yet
    // keep the memo type.
    DefineParametroMemo(p, "");
    EXPECT_EQ(p.DataType(), ftMemo);
    EXPECT_TRUE(p.IsNull());
}
