// The dialect statements and the back-office schema's dialect and server functions, on the real server.
#include "sales/foundation/KVUDialetoBanco.h"

#include "platform/testsupport/PgTestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vendalo;

namespace {

using Resultado = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Runs statements through a plain libpq connection on a database made for each test. Consulta
// throws on an SQL error, and Executa, Valor and Linhas are built on it; Falha bypasses it because
// there the error is the expected result.
class DialetoServidor : public ::testing::Test {
protected:
    void SetUp() override {
        conn_ = PQconnectdb(db_.ConnInfo().c_str());
        // A failed assertion here skips the test body, but TearDown still runs. That is what libpq
        // needs, since even a failed connection has to be released with PQfinish.
        ASSERT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
        // What the programs' connections do: the dialect comes before the server's own catalogue.
        Executa("SET search_path = public, dialeto, oracle, pg_catalog");
        // Silences notices, such as the one DROP ROLE IF EXISTS gives for a role that is not
        // there.
        Executa("SET client_min_messages = warning");
    }
    void TearDown() override {
        // The database kind is shared by the whole process. Tests that switch it to PostgreSQL
        // would otherwise change the SQL built in the tests that run after them.
        SetTipoBancoSQL(tbOracle);
        PQfinish(conn_);
    }

    // Accepts both row results and plain commands, so one path serves SELECT and INSERT alike. The
    // result is owned from the moment it arrives and is therefore freed when the throw is taken
    // too.
    Resultado Consulta(const std::string& sql) {
        Resultado r(PQexec(conn_, sql.c_str()), &PQclear);
        const auto st = PQresultStatus(r.get());
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
            throw std::runtime_error(PQresultErrorMessage(r.get()) + std::string(" in: ") + sql);
        return r;
    }
    void Executa(const std::string& sql) { Consulta(sql); }
    // First column of the first row; nullopt for NULL.
    std::optional<std::string> Valor(const std::string& sql) {
        auto r = Consulta(sql);
        // No row and a NULL value both come back as nullopt, so a test that expects nullopt cannot
        // tell one from the other.
        if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
            return std::nullopt;
        // Copies the text, because libpq's pointer dies with the result at the end of this method.
        return std::string(PQgetvalue(r.get(), 0, 0));
    }
    // Returns every value as the server's text, with NULL written as "<null>". An empty string
    // therefore stays distinct from NULL in the comparisons.
    std::vector<std::vector<std::string>> Linhas(const std::string& sql) {
        auto r = Consulta(sql);
        std::vector<std::vector<std::string>> linhas;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            auto& l = linhas.emplace_back();
            for (int j = 0; j < PQnfields(r.get()); ++j)
                l.push_back(PQgetisnull(r.get(), i, j) ? "<null>" : PQgetvalue(r.get(), i, j));
        }
        return linhas;
    }
    // SQLSTATE and constraint of a statement that must fail.
    std::pair<std::string, std::string> Falha(const std::string& sql) {
        Resultado r(PQexec(conn_, sql.c_str()), &PQclear);
        // This has to be EXPECT and not ASSERT: a fatal assertion returns without a value, which a
        // method returning a pair does not allow.
        EXPECT_EQ(PQresultStatus(r.get()), PGRES_FATAL_ERROR) << sql;
        auto campo = [&](int f) {
            // libpq returns a null pointer for a field the error does not carry, such as the
            // constraint name of a bad argument. Building a std::string from null is undefined,
            // hence the empty text.
            const char* v = PQresultErrorField(r.get(), f);
            return std::string(v ? v : "");
        };
        return {campo(PG_DIAG_SQLSTATE), campo(PG_DIAG_CONSTRAINT_NAME)};
    }

    korvel::test::PgTestDatabase db_;
    PGconn* conn_ = nullptr;
};

} // namespace

TEST_F(DialetoServidor, OracleFunctionsKeepOracleBehaviour) {
    // Results are compared as text, so the format and the time part count as well as the value.
    // Subtracting 0.5 from noon on 01/03/2021 takes off twelve hours and gives midnight of the
    // same day.
    const struct {
        const char* expressao;
        const char* esperado;
    } casos[] = {
        // TO_DATE keeps the time: the last second of a period stays inside it.
        {"TO_DATE('31/12/2020 23:59:59','DD/MM/YYYY HH24:MI:SS')", "2020-12-31 23:59:59"},
        {"TRUNC(TO_DATE('31/12/2020 23:59:59','DD/MM/YYYY HH24:MI:SS'))", "2020-12-31 00:00:00"},
        {"TO_DATE('31/01/2021','DD/MM/YYYY') + 1", "2021-02-01 00:00:00"},
        {"TO_DATE('01/03/2021 12:00:00','DD/MM/YYYY HH24:MI:SS') - 0.5", "2021-03-01 00:00:00"},
        {"ADD_DAY(TO_DATE('28/02/2021 10:30:00','DD/MM/YYYY HH24:MI:SS'), 1)", "2021-03-01 10:30:00"},
        {"TO_CHAR(42)", "42"},
        {"TO_CHAR('NULL')", "NULL"},
        {"LPAD(TO_CHAR(7),5,'0')", "00007"},
        {"LPAD(ABS(-42),6,'0')", "000042"},
        {"LPAD(CAST(42 AS NUMERIC),8,'0')", "00000042"},
        {"LPAD(ABS('    42'),6,'0')", "000042"},
        // DATE is orafce's, a timestamp to the second, as Oracle's.
        {"CAST(TO_DATE('31/12/2020 23:59:59','DD/MM/YYYY HH24:MI:SS') AS DATE)", "2020-12-31 23:59:59"},
        {"SUBSTR('0000123',1,7)", "0000123"},
        {"NVL(CAST(NULL AS VARCHAR),'x')", "x"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Valor(std::string("SELECT ") + c.expressao + " FROM DUAL"), c.esperado) << c.expressao;
    // The word 'NULL' in the table above stays a text, while a real NULL stays NULL. The
    // PostgreSQL tree query relies on this difference, as it uses the word as the key of its
    // artificial root.
    EXPECT_EQ(Valor("SELECT TO_CHAR(NULL) FROM DUAL"), std::nullopt);
    // An empty text is NULL to Oracle, never a date.
    EXPECT_EQ(Valor("SELECT TO_DATE('','DD/MM/YYYY') FROM DUAL"), std::nullopt);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM DUAL"), "1");
    // SQLSTATE 22023 is invalid_parameter_value: an option that USERENV does not serve raises an
    // error and does not return NULL.
    EXPECT_EQ(Falha("SELECT USERENV('LANGUAGE') FROM DUAL").first, "22023");
}

TEST_F(DialetoServidor, SessionIdIsTheSessionListsProcpid) {
    const auto sessao = Valor("SELECT USERENV('SESSIONID') AS SESSION_ID FROM DUAL");
    ASSERT_TRUE(sessao);
    // Compares the server's answer with the process id libpq received when it connected. The
    // access register stores this number and later looks it up in the session list, so both must
    // mean the same thing.
    EXPECT_EQ(sessao, std::to_string(PQbackendPID(conn_)));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_PG_STAT_ACTIVITY WHERE PROCPID = " + *sessao), "1");
}

TEST_F(DialetoServidor, AccessRegisterStatementsRun) {
    const std::string sessao = std::to_string(PQbackendPID(conn_));
    Executa("INSERT INTO KV_UID (CODUID, SESSION_ID, TERMIN) VALUES (ConectaUid(), " + sessao + ", 'F')");
    // No server process has a negative id, so -7 stands for a session that has ended. The row
    // before it belongs to this live connection.
    Executa("INSERT INTO KV_UID (CODUID, SESSION_ID, TERMIN) VALUES (ConectaUid(), -7, 'F')");
    Executa("UPDATE KV_UID SET TERMIN = 'T' WHERE TERMIN = 'F'"
            " AND NOT SESSION_ID IN (SELECT PROCPID FROM TV_PG_STAT_ACTIVITY)");
    // The update must close the -7 row and leave the live one at 'F'. Sorting by number puts -7
    // first whatever the process id is.
    EXPECT_EQ(
        Linhas("SELECT SESSION_ID, TERMIN FROM KV_UID WHERE SESSION_ID IN (-7, " + sessao + ") ORDER BY SESSION_ID"),
        (std::vector<std::vector<std::string>>{{"-7", "T"}, {sessao, "F"}}));

    // The register's read and insert, with parameters typed as the connection binds them.
    Executa("INSERT INTO KV_IDF (VERBAS, VERSEG) SELECT 220, '5,11' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KV_IDF)");
    const auto linha =
        Linhas("SELECT VERBAS, VERSEG, USERENV('SESSIONID') AS SESSION_ID, Agora() AS DATOPE FROM KV_IDF");
    ASSERT_FALSE(linha.empty());
    EXPECT_EQ(linha[0][2], sessao);
    // A timestamp such as "2020-12-31 23:59:59" has 19 characters; a fraction of a second would
    // make it longer.
    EXPECT_EQ(linha[0][3].size(), 19u) << "seconds, no fraction: " << linha[0][3];

    // Values stand in the order of the column list in the INSERT. Two of them point into linha and
    // sessao, which must stay alive and unchanged until PQexecParams returns.
    const char* valores[] = {"USUARIO",           linha[0][3].c_str(), "MAQUINA", "220",    "5.5-R0",
                             "KorvelLojanePedix", sessao.c_str(),      "999001",  "ABCDEF", "T"};
    // PostgreSQL's type ids: 25 is text, 1114 timestamp without time zone and 23 a four-byte
    // integer. Types must line up with valores position by position, or the server would parse a
    // value as the wrong type.
    const Oid tipos[] = {25, 1114, 25, 23, 25, 25, 23, 23, 25, 25};
    // The null lengths and formats tell libpq that all ten parameters are zero-terminated text,
    // and the final 0 asks for text results.
    Resultado r(PQexecParams(conn_,
                             "INSERT INTO KV_UID (USEROS, DATOPE, NOMMAQ, VERBAS, VERSIS, NOMSIS, SESSION_ID, CODUID, "
                             "ASSINA, ASSINS) SELECT $1, $2, $3, $4, $5, $6, $7, $8, $9, $10 FROM DUAL",
                             10, tipos, valores, nullptr, nullptr, 0),
                &PQclear);
    ASSERT_EQ(PQresultStatus(r.get()), PGRES_COMMAND_OK) << PQresultErrorMessage(r.get());
    // TERMIN is not in the insert, so its 'F' has to come from the table itself. Formatting both
    // sides with the same TO_CHAR shows that the bound date was stored to the second.
    EXPECT_EQ(
        Valor("SELECT TO_CHAR(DATOPE,'DD/MM/YYYY HH24:MI:SS') || TERMIN FROM KV_UID WHERE CODUID = 999001"),
        Valor("SELECT TO_CHAR(CAST('" + linha[0][3] + "' AS TIMESTAMP),'DD/MM/YYYY HH24:MI:SS') || 'F' FROM DUAL"));
}

TEST_F(DialetoServidor, KeysAreNewOnEveryCall) {
    const auto a = Valor("SELECT ConectaUid() as CODUID FROM dual");
    const auto b = Valor("SELECT ProximoCodigo('KV_UID', '001') AS NEXTVAL FROM DUAL");
    const auto c = Valor("SELECT NEXTVAL('SQUID') FROM DUAL");
    // Stops here if a key is missing, because the next lines dereference all three.
    ASSERT_TRUE(a && b && c);
    // The three ways of making an access-register key share one sequence.
    EXPECT_LT(std::stoll(*a), std::stoll(*b));
    EXPECT_LT(std::stoll(*b), std::stoll(*c));

    // Any other table and series counts on its own, from 1.
    EXPECT_EQ(Valor("SELECT ProximoCodigo('KV_RES', NULL) FROM DUAL"), "1");
    // The calls below share the counter of KV_RES without a series: 1, 2, then 3 for the
    // lower-case name, so case does not matter. Series '002' starts at 1 and does not disturb it.
    EXPECT_EQ(Valor("SELECT ProximoCodigo('KV_RES', NULL) FROM DUAL"), "2");
    EXPECT_EQ(Valor("SELECT ProximoCodigo('KV_RES', '002') FROM DUAL"), "1");
    EXPECT_EQ(Valor("SELECT ProximoCodigo('kv_res', NULL) FROM DUAL"), "3");
    // A rolled-back code is not handed out again.
    Executa("BEGIN");
    // Draws 4 inside the transaction. After the rollback the next call gives 5, so gaps in the
    // codes are normal and callers must not count on an unbroken run.
    EXPECT_EQ(Valor("SELECT ProximoCodigo('KV_RES', NULL) FROM DUAL"), "4");
    Executa("ROLLBACK");
    EXPECT_EQ(Valor("SELECT ProximoCodigo('KV_RES', NULL) FROM DUAL"), "5");
    // A login without rights on the schema gets codes too (the function makes its sequences itself).
    const std::string papel = "kv_sem_direitos_" + db_.Name();
    // Roles belong to the whole server, not to one database. The database name in the role's name
    // keeps it from clashing with a role made for another test database.
    Executa("CREATE ROLE " + papel + " NOLOGIN");
    Executa("SET ROLE " + papel);
    EXPECT_EQ(Valor("SELECT ProximoCodigo('KV_NOVA', 'A1') FROM DUAL"), "1");
    // Needed before the DROP, since PostgreSQL refuses to drop the role the session is acting as.
    Executa("RESET ROLE");
    Executa("DROP ROLE " + papel);
    // A name with a quote and SQL, an empty name and a series with a blank are each refused with
    // 22023. A syntax error would carry another code, so this shows the argument was checked
    // before being used in a statement.
    for (const char* invalido : {"'KV_X\"; DROP TABLE KV_USU; --', NULL", "'', NULL", "'KV_RES', 'a b'"})
        EXPECT_EQ(Falha(std::string("SELECT ProximoCodigo(") + invalido + ") FROM DUAL").first, "22023") << invalido;

    // Row-number emulation: a distinct n per call, a temporary sequence numbering from 1.
    const auto n1 = Valor("SELECT NextVal('sqrownum') as SEQUEN");
    const auto n2 = Valor("SELECT NextVal('sqrownum') as SEQUEN");
    ASSERT_TRUE(n1 && n2);
    EXPECT_NE(n1, n2);
    // The number drawn becomes part of the sequence's name, so two numbered queries in one session
    // do not collide. As the name is unquoted, PostgreSQL folds it to lower case, which is why the
    // next query finds it as sqrownumtemp.
    Executa("CREATE TEMPORARY SEQUENCE SQROWNUMTEMP" + *n1 + " INCREMENT 1 MINVALUE 1 CYCLE ;");
    EXPECT_EQ(Linhas("SELECT nextval('sqrownumtemp" + *n1 + "') FROM (SELECT 1 UNION ALL SELECT 2) x"),
              (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
}

TEST_F(DialetoServidor, UserFunctionsAndSchemaFacts) {
    Executa("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, PERMIS) VALUES ('999', '000001', 'TESTE', 'SNS')");
    EXPECT_EQ(Valor("SELECT PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS FROM KV_USU WHERE APEUSU = 'TESTE'"), "SNS");
    // An unknown user gives NULL and no error, so callers have to tell "no such user" from a
    // permission text themselves.
    EXPECT_EQ(Valor("SELECT PERMISSOESUSUARIO('999', 'nenhum') FROM DUAL"), std::nullopt);
    EXPECT_EQ(Linhas("SELECT QUALDONO() as QUALDONO,LOCALDADO() as LOCALDADO,LOCALINDICE() as LOCALINDICE FROM DUAL"),
              (std::vector<std::vector<std::string>>{{"POSTGRES", "pg_default", "pg_default"}}));
    // the owner is the role that owns the tables, never the schema's name
    Executa("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'DONO_IDF') THEN "
            "CREATE ROLE \"DONO_IDF\" NOLOGIN; END IF; END $$");
    // Only KV_IDF changes hands, and the answer of QUALDONO follows it. The owner reported is thus
    // the owner of that one table, and the quoted role name keeps its upper case.
    Executa("ALTER TABLE KV_IDF OWNER TO \"DONO_IDF\"");
    EXPECT_EQ(Valor("SELECT QUALDONO() FROM DUAL"), "DONO_IDF");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALL_USERS WHERE USERNAME = current_user"), "1");
    // Features are blank-padded names.
    Executa("INSERT INTO KV_FUN (NOMFUN) VALUES ('ASSINS')");
    // The plain name matches the padded column because CHAR comparison ignores trailing blanks.
    // The next query trims the leading blank first, which that rule would not ignore.
    EXPECT_EQ(Valor("SELECT CAST(COUNT(*) AS INTEGER) AS EXISTE FROM KV_FUN WHERE NOMFUN = 'ASSINS'"), "1");
    EXPECT_EQ(Valor(" SELECT COUNT(*) AS EXISTE FROM KV_FUN WHERE NOMFUN = CAST(TRIM(' ASSINS ') AS CHAR(10))"), "1");
}

TEST_F(DialetoServidor, ConstraintsCarryTheBackOfficeNames) {
    Executa("INSERT INTO KV_LCK (LCKDOC, LCKTRN) VALUES ('001123', 0)");
    // LCKTRN differs between the rows, so LCKDOC alone is the key. The error is 23505,
    // unique_violation, and carries the constraint name in lower case.
    EXPECT_EQ(Falha("INSERT INTO KV_LCK (LCKDOC, LCKTRN) VALUES ('001123', 1)"),
              (std::pair<std::string, std::string>{"23505", "pk_lck"}));
    // A counter without series is unique too.
    Executa("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('999', 'CLI', 1)");
    // Neither row gives CODSER, and the differing ULTCOD does not save the second one. With CODSER
    // '1' the next insert passes, so the series is part of the key.
    EXPECT_EQ(Falha("INSERT INTO KV_COD (FILCOD, CODTAB, ULTCOD) VALUES ('999', 'CLI', 2)").second, "ak_cod");
    Executa("INSERT INTO KV_COD (FILCOD, CODTAB, CODSER, ULTCOD) VALUES ('999', 'CLI', '1', 1)");
}

TEST_F(DialetoServidor, QuotingMatchesLibpqAndRoundTrips) {
    // Covers the characters that change a literal: the apostrophe, doubled in either form, and the
    // backslash, which makes libpq switch to the E'' form. The empty text must come back empty and
    // not as NULL.
    const std::string textos[] = {
        "", "simples", "a'b", "''", "c:\\pasta\\", "\\'", "José \"Zé\"", "x'; DROP TABLE t; --"};
    for (const auto& t : textos) {
        // libpq allocates both strings, so they are released with PQfreemem and not with free or
        // delete.
        char* lit = PQescapeLiteral(conn_, t.data(), t.size());
        char* ident = PQescapeIdentifier(conn_, t.data(), t.size());
        ASSERT_TRUE(lit && ident);
        std::string esperado = lit;
        if (esperado.rfind(" E'", 0) == 0)
            esperado.erase(0, 1); // libpq puts a blank before E
        EXPECT_EQ(AspasLiteralPg(t), esperado) << t;
        EXPECT_EQ(AspasIdentificadorPg(t), std::string(ident)) << t;
        PQfreemem(lit);
        PQfreemem(ident);
        // Equal text alone would not prove the meaning, so the server reads the literal back and
        // must return the original bytes.
        EXPECT_EQ(Valor("SELECT " + AspasLiteralPg(t)), t);
    }
}

TEST_F(DialetoServidor, RowIdColumnNamesTheRowItWasReadFrom) {
    // Without this the kind is still Oracle, and ColunaIdLinha would name ROWID in place of CTID.
    SetTipoBancoSQL(tbPostgreSQL);
    Executa("CREATE TEMPORARY TABLE TT_LINHA (NOME VARCHAR(10))");
    Executa("INSERT INTO TT_LINHA VALUES ('um'), ('dois'), ('tres')");
    // The row id travels as text and goes back as a quoted literal, which the server converts to
    // its row-id type. If no row is found, the empty text makes the next check fail without
    // dereferencing an empty optional.
    const std::string id = Valor("SELECT " + ColunaIdLinha() + " FROM TT_LINHA WHERE NOME = 'dois'").value_or("");
    EXPECT_EQ(Valor("SELECT NOME FROM TT_LINHA WHERE " + ColunaIdLinha() + " = " + AspasLiteralPg(id)), "dois");
}

TEST_F(DialetoServidor, PasswordChangeRunsForAnAwkwardUserName) {
    SetTipoBancoSQL(tbPostgreSQL);
    // The name has blanks, a double quote and an apostrophe, and the password an apostrophe and a
    // backslash. Each one breaks the statement if it is left unquoted or quoted by the wrong rule.
    const std::string usuario = "KV TESTE \"" + db_.Name() + "'";
    const std::string senha = "Se'nha\\1";
    // Clears a role left by an interrupted run, since roles are not removed together with a
    // database.
    Executa("DROP ROLE IF EXISTS " + AspasIdentificadorPg(usuario));
    Executa("CREATE ROLE " + AspasIdentificadorPg(usuario) + " LOGIN");
    Executa(SQLAlteraSenhaBanco(usuario, senha));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALL_USERS WHERE USERNAME = " + AspasLiteralPg(usuario)), "1");
    // Checks that a password is really stored, and not just that the statement ran. Reading
    // pg_authid needs a superuser login.
    EXPECT_EQ(Valor("SELECT rolpassword IS NOT NULL FROM pg_authid WHERE rolname = " + AspasLiteralPg(usuario)), "t");
    Executa("DROP ROLE " + AspasIdentificadorPg(usuario));
}

TEST_F(DialetoServidor, TreeQueryWalksTheTree) {
    SetTipoBancoSQL(tbPostgreSQL);
    Executa("CREATE TEMPORARY TABLE TT_ARV (CODFIL VARCHAR(3), SEQUEN VARCHAR(3), FILPAI VARCHAR(3), SEQPAI VARCHAR(3),"
            " DESARV VARCHAR(20))");
    // A row's key is CODFIL||SEQUEN, so '001' and '003' make '001003'. The roots have NULL in both
    // parent columns, which makes the joined parent key NULL as well.
    Executa("INSERT INTO TT_ARV VALUES ('001','001',NULL,NULL,'Raiz A'), ('001','002','001','001','Filho A1'),"
            " ('001','003','001','002','Neto A11'), ('001','004',NULL,NULL,'Raiz B'), ('001','005','001','004','Filho "
            "B1')");
    // The final true asks for the four tree columns, so each row reads key, parent, level, order
    // and then DESARV.
    auto arvore = [&](const char* inicio) {
        return Linhas(SQLArvore("DESARV", "TT_ARV", "CODFIL||SEQUEN", "FILPAI||SEQPAI", inicio, true));
    };
    // With no start key the walk begins at an artificial root, which has level 0 and is filtered
    // out. The real roots thus get level 1. connectby counts from 1 and the query takes 1 off, so
    // the dropped root is 0 and 'Raiz A' is 1.
    EXPECT_EQ(arvore(""), (std::vector<std::vector<std::string>>{
                              {"001001", "<null>", "1", "1", "Raiz A"},
                              {"001002", "001001", "2", "2", "Filho A1"},
                              {"001003", "001002", "3", "3", "Neto A11"},
                              {"001004", "<null>", "1", "4", "Raiz B"},
                              {"001005", "001004", "2", "5", "Filho B1"},
                          }));
    // From a start key, connectby() gives that row no parent and level 0.
    EXPECT_EQ(arvore("001002"), (std::vector<std::vector<std::string>>{
                                    {"001002", "<null>", "0", "0", "Filho A1"},
                                    {"001003", "001002", "1", "1", "Neto A11"},
                                }));
    // A start key with a quote is a value, not SQL.
    EXPECT_TRUE(arvore("001' OR '1'='1").empty());
    // With false only the listed field is returned, still in tree order: the parent before its
    // child.
    EXPECT_EQ(Linhas(SQLArvore("DESARV", "TT_ARV", "CODFIL||SEQUEN", "FILPAI||SEQPAI", "001004", false)),
              (std::vector<std::vector<std::string>>{{"Raiz B"}, {"Filho B1"}}));
}

TEST_F(DialetoServidor, StockFunctionsFromBalancesAndMovements) {
    Executa("INSERT INTO TD_FIL (CODFIL) VALUES ('901')");
    Executa("INSERT INTO KV_PRO (FILMAT, CODMAT, DESMAT) VALUES ('901','000001','Kit'), ('901','000002','Parafuso'),"
            " ('901','000003','Porca')");
    Executa("INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO) VALUES ('901','000001','0','0','KIT1'),"
            " ('901','000002','0','0','PAR'), ('901','000003','0','0','POR')");
    // A kit of 2 screws and 3 nuts.
    Executa(
        "INSERT INTO KV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, SEQUEN, FILITE, CODITE, CORITE, TAMITE, QTDITE) VALUES"
        " ('901','000001','0','0',1,'901','000002','0','0',2), ('901','000001','0','0',2,'901','000003','0','0',3)");
    // Screws have 9 in stock with 1 reserved, and nuts 10 with RESERV NULL. The blanks around A-01
    // are there to show that the location comes back trimmed.
    Executa("INSERT INTO KV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, LOCALI) VALUES"
            " ('901','901','000002','0','0',0,9,1,' A-01 '), ('901','901','000003','0','0',0,10,NULL,NULL)");
    // Closing stock is SALANT plus QTDCOM less QTDVEN. Screws in sub-stock 0 close at 0+5=5 on the
    // 10th and 5+3-1=7 on the 12th; sub-stock 1 closes at 4 on the 11th, and nuts at 6.
    Executa("INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDCOM, QTDVEN,"
            " FIS_FINANC, GER_FINANC) VALUES"
            " ('901','901','000002','0','0',0,TO_DATE('10/01/2026 10:00','DD/MM/YYYY HH24:MI'),0,5,NULL,50,60),"
            " ('901','901','000002','0','0',0,TO_DATE('12/01/2026 23:59:59','DD/MM/YYYY HH24:MI:SS'),5,3,1,70,84),"
            " ('901','901','000002','0','0',1,TO_DATE('11/01/2026','DD/MM/YYYY'),0,4,NULL,8,8),"
            " ('901','901','000003','0','0',0,TO_DATE('10/01/2026','DD/MM/YYYY'),0,6,NULL,6,6)");
    // Only the item with FLGEST 'A' counts as pending, so PedidoPendente gives 4 and not 11.
    Executa("INSERT INTO KV_IPE (CODFIL, NUMPED, NUMITE, FLGEST, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE) VALUES"
            " ('901','       1',1,'A','901','000002','0','0',4), ('901','       1',2,'E','901','000002','0','0',7)");
    // Both dates are midnight, yet the screw movement at 23:59:59 on the 12th must count for
    // dia12.
    const std::string dia11 = "TO_DATE('11/01/2026','DD/MM/YYYY')", dia12 = "TO_DATE('12/01/2026','DD/MM/YYYY')";
    // On the 11th all sub-stocks give 5+4=9, and sub-stock 0 alone 5. On the 12th CustoMedio adds
    // the last rows: kind 1 is the quantity 7+4=11, kind 3 is 70+8=78, kind 5 is 84+8=92, and kind
    // 4 is 92/11=8.3636. Kits are whole and set by the scarcest part: today 9/2 gives 4 and 10/3
    // gives 3, so 3; on the 12th 7/2 gives 3 and 6/3 gives 2, so 2.
    const struct {
        std::string expressao;
        const char* esperado;
    } casos[] = {
        // The last movement of each sub-stock up to the end of the day.
        {"SaldoDaFilial(" + dia11 + ",'901','000002','0','0','901')", "9.0000"},
        {"SaldoDaFilial(" + dia11 + ",'901','000002','0','0','901',0)", "5.0000"},
        {"SaldoDaFilial(" + dia12 + ",'901','000002','0','0','901',0)", "7.0000"},
        {"SaldoDaFilial(TO_DATE('01/01/2026','DD/MM/YYYY'),'901','000002','0','0','901')", "0"},
        {"CustoMedio('901','901','000002','0','0',1," + dia12 + ")", "11.0000"},
        {"CustoMedio('901','901','000002','0','0',3," + dia12 + ")", "78.0000"},
        {"CustoMedio('901','901','000002','0','0',4," + dia12 + ")", "8.3636"},
        {"CustoMedio('901','901','000002','0','0',5," + dia12 + ")", "92.0000"},
        // Today from the balances (9 screws, 10 nuts: 3 kits); a past day from the movements.
        {"SALDOKIT(Agora(),'901','000001','0','0','901',0)", "3"},
        {"SALDOKIT(" + dia12 + ",'901','000001','0','0','901',0)", "2"},
        {"PedidoPendente('901','901','000002','0','0')", "4.0000"},
        {"BuscaLocalizacao('901','000002','0','0','901',0,NULL)", "A-01"},
        {"BuscaLocalizacao('901','000002','0','0','901',0,'B-2')", "B-2"},
        {"SaldoEmTransito('901','000002','0','0',0,'901')", "0"},
        {"SaldoVinculoFuturo('901',NULL,'901','000002','0','0',0)", "0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Valor("SELECT " + c.expressao + " FROM DUAL"), c.esperado) << c.expressao;
    // A product with no kit rows gives NULL and not 0, which keeps "not a kit" apart from "no kits
    // can be made".
    EXPECT_EQ(Valor("SELECT SALDOKIT(Agora(),'901','000002','0','0','901',0) FROM DUAL"), std::nullopt);
    EXPECT_EQ(Valor("SELECT BuscaLocalizacao('901','000003','0','0','901',0,NULL) FROM DUAL"), std::nullopt);
    // SALREA is stock less reserve: 9-1=8 for screws. The NULL reserve of the nuts must count as
    // zero, or their 10 would turn into NULL.
    EXPECT_EQ(Linhas("SELECT TAMORI, SALREA FROM TV_SLE WHERE CODFIL = '901' ORDER BY CODMAT"),
              (std::vector<std::vector<std::string>>{{"0", "8.0000"}, {"0", "10.0000"}}));
    EXPECT_EQ(Valor("SELECT DESMAT FROM TV_IPR WHERE REFPRO = 'POR'"), "Porca");

    // Lot balances, by lot key and by the cell with its lot number.
    Executa("INSERT INTO KV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, NUMLOT) VALUES"
            " ('901','0000000001','901','000002','0','0','L-77')");
    Executa(
        "INSERT INTO KV_SLT (CODFIL, FILLOT, SEQLOT, CODMUL, QTDEST, RESERV) VALUES ('901','901','0000000001',0,6,2)");
    EXPECT_EQ(Valor("SELECT QTDEST FROM TV_SLT WHERE CODFIL = '901' AND FILLOT = '901' AND SEQLOT = '0000000001'"
                    " AND CODMUL = 0"),
              "6.0000");
    // Finds the lot by its number L-77 from KV_LOT, while the quantities come from KV_SLT: 6 in
    // stock less 2 reserved is 4.
    EXPECT_EQ(Valor("SELECT SALREA FROM TV_SLE_EXT WHERE CODFIL = '901' AND FILMAT = '901' AND CODMAT = '000002'"
                    " AND CODCOR = '0' AND TAMORI = '0' AND CODMUL = 0 AND CODLOT = 'L-77'"),
              "4.0000");
}
