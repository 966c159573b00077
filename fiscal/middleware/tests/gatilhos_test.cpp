/*
 * Tests what the database does by itself through its triggers and functions, by running plain SQL
 * on a migrated store and reading the effect back. The lock and situation rules of the vault, the
 * change log and the server's date stamps are checked through the fixture's connection. The Equal
 * function gets a libpq connection of its own, because its warnings arrive as notices that need a
 * receiver.
 */
#include "fiscal/middleware/tests/LojaTeste.h"

#include "platform/db/DbError.h"

#include <libpq-fe.h>

#include <vector>

namespace {

// Must match the server's text to the letter, since some checks compare the whole message.
const std::string kRegistroAlterado =
    "PG-20003 Registro foi alterado por outro usuário, refaça a consulta e tente gravar novamente.";

class Gatilhos : public LojaTeste {
protected:
    void SetUp() override {
        LojaTeste::SetUp();
        Migra();
    }
    // The server's message of a refused statement, or "" when it went through.
    std::string Recusa(const std::string& sql) {
        // Just database errors are turned into text; another exception would end the test as a
        // failure.
        try {
            Exec(sql);
            return "";
        } catch (const EDbError& e) {
            return e.Message();
        }
    }
    // Both arguments are put into the SQL as they stand. extra is the value for gua_lock: with
    // "99999" the column and the value are both added, and without it the row starts with the
    // default lock, 0.
    int NovaGuarda(const std::string& numnot, const std::string& extra = "") {
        return Inteiro("INSERT INTO guarda (gua_codfil, gua_numecf, gua_numnot, gua_situacao, gua_modfis, gua_codser" +
                       std::string(extra.empty() ? "" : ", gua_lock") + ") VALUES ('001', '001', " + numnot +
                       ", '0', '65', '1'" + (extra.empty() ? "" : ", " + extra) + ") RETURNING gua_id");
    }
};

TEST_F(Gatilhos, LockAndSituationRulesOfTheVault) {
    const std::string id = std::to_string(NovaGuarda("1"));
    const std::string onde = " WHERE gua_id = " + id;
    const std::string lido = Texto("SELECT gua_lock FROM guarda" + onde);
    ASSERT_EQ(lido, "0");

    struct Caso {
        std::string sql;
        std::string recusa; // start of the refusal, "" when accepted
        std::string lock;   // lock stored afterwards
    };
    // The cases build on each other and must run in this order. lido stays "0" throughout, so it
    // fits the first update and is stale for the second. An update that does not name the lock
    // passes the check and still raises it by one.
    const std::vector<Caso> casos = {
        {"UPDATE guarda SET gua_msg = 'a', gua_lock = " + lido + onde, "", "1"},
        {"UPDATE guarda SET gua_msg = 'b', gua_lock = " + lido + onde, kRegistroAlterado, "1"},
        {"UPDATE guarda SET gua_msg = 'c'" + onde, "", "2"}, // a writer that leaves the lock out
        {"UPDATE guarda SET gua_situacao = '1'" + onde, "", "3"},
        {"UPDATE guarda SET gua_situacao = '2'" + onde,
         "RV-00001 - Guarda autorizada não pode ter alterada, apenas cancelada.", "3"},
        {"UPDATE guarda SET gua_situacao = '1', gua_msg = 'd'" + onde, "", "4"},
        {"UPDATE guarda SET gua_situacao = 'C'" + onde, "", "5"},
    };
    for (const Caso& c : casos) {
        // For an accepted case recusa is empty and so is the compared prefix; acceptance then
        // shows in the stored lock, which goes up by one.
        EXPECT_EQ(Recusa(c.sql).substr(0, c.recusa.size()), c.recusa) << c.sql;
        EXPECT_EQ(Texto("SELECT gua_lock FROM guarda" + onde), c.lock) << c.sql;
    }
    // 'b' was refused, 'c' was overwritten by 'd', and the move from '1' to 'C' went through.
    EXPECT_EQ(Texto("SELECT gua_msg || gua_situacao FROM guarda" + onde), "dC");

    // The other three locked tables follow the same rule, and the lock wraps after 99999.
    const int velha = NovaGuarda("2", "99999");
    Exec("UPDATE guarda SET gua_msg = 'x' WHERE gua_id = " + std::to_string(velha));
    EXPECT_EQ(Texto("SELECT gua_lock FROM guarda WHERE gua_id = " + std::to_string(velha)), "0");
    Exec("INSERT INTO inutilizacao (inu_cnpj, inu_serie, inu_numini, inu_numfim, inu_justif) VALUES ('1', 1, 1, 2, "
         "'j')");
    Exec("INSERT INTO email (ema_id_replicacao, ema_cnpj, ema_de, ema_para) VALUES (1, '1', 'a', 'b')");
    Exec("INSERT INTO evento (eve_id_replicacao, eve_gua_id, eve_texto) VALUES (1, " + id + ", 't')");
    // Table and column prefix are split at the colon: "email:ema" gives "email" and "ema". Each
    // table holds a single row, so the updates need no WHERE.
    for (const std::string t : {"inutilizacao:inu", "email:ema", "evento:eve"}) {
        const std::string tabela = t.substr(0, t.find(':')), p = t.substr(t.find(':') + 1);
        EXPECT_EQ(Recusa("UPDATE " + tabela + " SET " + p + "_lock = 0"), "") << tabela;
        // The same statement again: the row's lock is 1 by now, so 0 is stale and the row stays as
        // it was.
        EXPECT_EQ(Recusa("UPDATE " + tabela + " SET " + p + "_lock = 0"), kRegistroAlterado) << tabela;
        EXPECT_EQ(Texto("SELECT " + p + "_lock FROM " + tabela), "1") << tabela;
    }
}

TEST_F(Gatilhos, ChangeLogDateStampAndKeys) {
    const std::string id = std::to_string(NovaGuarda("1"));
    EXPECT_EQ(
        Texto("SELECT string_agg(log_tabela || ':' || log_idtab || ':' || log_operacao || ':' || log_coluna, ' ') "
              "FROM logs"),
        "guarda:" + id + ":I:");

    // gua_atu_em and gua_lock change too, but only gua_msg is written.
    Exec("DELETE FROM logs");
    Exec("UPDATE guarda SET gua_msg = 'novo', gua_atu_em = gua_atu_em - interval '1 day' WHERE gua_id = " + id);
    EXPECT_EQ(Texto("SELECT string_agg(log_idtab || ':' || log_operacao || ':' || log_coluna || ':' || "
                    "coalesce(log_de, 'NULL') || '>' || log_para, ' ') FROM logs"),
              id + ":A:gua_msg:NULL>novo");

    Exec("DELETE FROM guarda WHERE gua_id = " + id);
    // The entry of the update is still in the log, so the newest one is taken. A deletion is
    // logged as E with an empty column name.
    EXPECT_EQ(Texto("SELECT log_operacao || log_coluna || log_idtab FROM logs ORDER BY log_id DESC LIMIT 1"), "E" + id);

    // The configuration document holds passwords: its change is logged without its text.
    Exec("DELETE FROM logs");
    Exec("UPDATE configuracao SET cfg_config = '{\"senha\": \"segredo\"}'");
    EXPECT_EQ(Texto("SELECT string_agg(log_coluna || ':' || coalesce(log_de, 'NULL') || ':' || "
                    "coalesce(log_para, 'NULL'), ' ') FROM logs"),
              "cfg_config:NULL:NULL");

    // The stamp of csrt is the server's, whatever the statement gave.
    Exec("INSERT INTO csrt (crt_uf, crt_datacsrt, crt_atu_em) VALUES ('ZZ', now(), '2000-01-01')");
    // The margin of an hour allows for the time between the insert and this query, and still rules
    // out the year 2000 given in the statement.
    EXPECT_EQ(Texto("SELECT (crt_atu_em > localtimestamp - interval '1 hour')::text FROM csrt WHERE crt_uf = 'ZZ'"),
              "true");
    Exec("UPDATE csrt SET crt_atu_em = '2000-01-01' WHERE crt_uf = 'ZZ'");
    EXPECT_EQ(Texto("SELECT (crt_atu_em > localtimestamp - interval '1 hour')::text FROM csrt WHERE crt_uf = 'ZZ'"),
              "true");
    Exec("DELETE FROM csrt WHERE crt_uf = 'ZZ'");
    // With the test's own row gone, the 27 rows that were there before it remain.
    EXPECT_EQ(Inteiro("SELECT count(*) FROM csrt"), 27);

    // Without an issuer the number is not held unique.
    NovaGuarda("5");
    NovaGuarda("5");
    EXPECT_EQ(Inteiro("SELECT count(*) FROM guarda WHERE gua_numnot = 5"), 2);
}

// libpq calls this for each notice, with the pointer given to PQsetNoticeReceiver as destino. The
// text is copied into a string because the result belongs to libpq.
void GuardaAviso(void* destino, const PGresult* res) {
    static_cast<std::vector<std::string>*>(destino)->push_back(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
}

TEST_F(Gatilhos, EqualTreatsTwoNullsAsEqualAndWarnsOfBlankAgainstNull) {
    PGconn* c = PQconnectdb(db.ConnInfo().c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    std::vector<std::string> avisos;
    // avisos must live as long as the connection can still deliver notices; PQfinish at the end
    // comes before it goes out of scope.
    PQsetNoticeReceiver(c, GuardaAviso, &avisos);
    struct Caso {
        const char* expr;
        const char* valor;
        size_t avisos;
    };
    // The casts settle the argument type where a bare NULL or '' would leave it open. A leading
    // blank makes two texts differ, 1 equals 1.0, and just the empty text against NULL gives a
    // warning.
    const Caso casos[] = {
        {"Equal(NULL::numeric, NULL::numeric)", "1", 0},
        {"Equal(NULL::numeric, 0)", "0", 0},
        {"Equal(1, 1.0)", "1", 0},
        {"Equal(''::varchar, NULL)", "0", 1},
        {"Equal('a'::varchar, ' a')", "0", 0},
        {"Equal('a'::char(3), 'a'::char(3))", "1", 0},
        {"Equal(NULL::timestamp, NULL::timestamp)", "1", 0},
        {"Equal(now()::timestamp, NULL)", "0", 0},
    };
    for (const Caso& k : casos) {
        // The connection keeps one list for every case, so it is emptied before the query.
        avisos.clear();
        PGresult* r = PQexec(c, (std::string("SELECT ") + k.expr).c_str());
        ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << k.expr << ": " << PQresultErrorMessage(r);
        EXPECT_STREQ(PQgetvalue(r, 0, 0), k.valor) << k.expr;
        // The value points into the result, so it is compared before the result is freed.
        PQclear(r);
        // An ASSERT, because the check below reads the first element and must not run on an empty
        // list.
        ASSERT_EQ(avisos.size(), k.avisos) << k.expr;
        if (k.avisos) {
            EXPECT_EQ(avisos[0], "Foi comparado um valor vazio com um valor nulo");
        }
    }
    PQfinish(c);
}

} // namespace
