/*
 * Migrates store databases in PostgreSQL and inspects the outcome with SQL, with pg_dump and
 * through the DAO. The starting points are an empty database, a store without a version record and
 * a store whose next step is bound to fail; each has to end at version 62. LojaTeste provides the
 * connection and the query helpers, and the class here adds readings of the schema and its
 * triggers. A new migration step changes the expected version and, if it touches the schema, the
 * checked-in dump as well.
 */
#include "fiscal/middleware/tests/LojaTeste.h"

#include "platform/testsupport/RunProgram.h"
#include "shared/base/KVUKorvelException.h"

#include <sstream>

namespace {

// Reads the bytes unchanged, without newline translation. A file that cannot be opened gives an
// empty string, not an error, which is why the schema test asserts that its text is not empty.
std::string LeArquivo(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class Migracao : public LojaTeste {
protected:
    // The schema as pg_dump writes it, without the lines that name the server's version or change per run.
    std::string Esquema() {
        auto r = korvel::test::RunProgram({"pg_dump", "--schema-only", "--no-owner", "--no-privileges", "-h", db.Host(),
                                           "-p", db.Port(), "-U", db.User(), db.Name()});
        // An ASSERT would not compile in a function that returns a value, so after a failed dump
        // the function carries on and returns whatever was printed.
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        std::istringstream in(r.Output);
        std::string linha, out;
        // Calling rfind with position 0 tests for a prefix. Each line that is kept gets its
        // newline back, since getline removes it.
        while (std::getline(in, linha))
            if (linha.rfind("-- Dumped ", 0) != 0 && linha.rfind("\\restrict", 0) != 0 &&
                linha.rfind("\\unrestrict", 0) != 0)
                out += linha + "\n";
        return out;
    }
    int GatilhosLog() {
        // In LIKE a bare underscore matches any character, hence the escapes. Triggers that
        // PostgreSQL creates itself for constraints are excluded by tgisinternal.
        return Inteiro("SELECT count(*) FROM pg_trigger WHERE tgname LIKE 'tg\\_log\\_%' AND NOT tgisinternal");
    }
    // PostgreSQL keeps a function's oid on CREATE OR REPLACE but assigns a new one after a drop
    // and create. Comparing oids before and after a run therefore tells whether the function was
    // recreated.
    std::string OidFuncao(const std::string& nome) {
        return Texto("SELECT oid FROM pg_proc WHERE proname = '" + nome + "'");
    }
};

TEST_F(Migracao, EmptyDatabaseBecomesTheCurrentStoreWithOnlyItsSeedRows) {
    auto dao = BaseDAO();
    // A database without tables reads as version 0, with a base record of zeros, instead of
    // raising an error.
    EXPECT_EQ(dao->GetVersaoBase(), 0);
    auto vazia = dao->GetBase();
    EXPECT_EQ(vazia->Versao, 0);
    EXPECT_EQ(vazia->VersaoConsultaRetaguarda, 0);
    EXPECT_EQ(vazia->VersaoBaseSistema, 0);

    const TDateTime data = EncodeDateTime(2026, 3, 4, 5, 6, 7, 0);
    try {
        dao->AtualizaDataProcessaNFSe(data);
        FAIL() << "wrote the date without a store";
    } catch (const TKorvelException& e) {
        // The text after the prefix comes from the server, so this comparison needs PostgreSQL
        // messages in English.
        EXPECT_EQ(e.Message().rfind("Erro ao gravar Data da última atualização de processa NFS-e: relation", 0), 0u)
            << e.Message();
    }

    dao->MigraBase();
    EXPECT_EQ(dao->GetVersaoBase(), 62);
    auto base = dao->GetBase();
    EXPECT_EQ(base->Versao, 62);
    EXPECT_EQ(base->VersaoConsultaRetaguarda, 0);
    EXPECT_EQ(base->VersaoBaseSistema, 0);
    // Rows would be joined with semicolons, so this one text checks the values and also that there
    // is a single row.
    EXPECT_EQ(Texto("SELECT string_agg(bas_verbas || ',' || bas_vercon || ',' || bas_verbassis, ';') FROM base"),
              "62,0,0");
    // count(*) counts rows while count(column) skips nulls: "1,0" is one row whose column is null.
    EXPECT_EQ(Texto("SELECT count(*) || ',' || count(cfg_config) FROM configuracao"), "1,0");
    EXPECT_EQ(Texto("SELECT count(*) || ',' || count(gir_numerosat) FROM girosat"), "1,0");
    EXPECT_EQ(Texto("SELECT string_agg(x, ',') FROM dual"), "X");
    // Compared inside the query so that the database's own clock is used: both dates must be
    // midnight two months back.
    EXPECT_EQ(Texto("SELECT string_agg(ctl_id || ',' || (ctl_ultatustatus = date_trunc('day', localtimestamp - "
                    "interval '2 months')) || ',' || (ctl_ultdatnfse = ctl_ultatustatus), ';') FROM controles"),
              "1,true,true");
    EXPECT_EQ(Texto("SELECT string_agg(crt_uf, ',' ORDER BY crt_id) FROM csrt"),
              "AC,AL,AM,AP,BA,CE,DF,ES,GO,MA,MG,MS,MT,PA,PB,PE,PI,PR,RJ,RN,RO,RR,RS,SC,SE,SP,TO");
    EXPECT_EQ(Texto("SELECT min(crt_id) || '-' || max(crt_id) || ',' || count(crt_csrt) || ',' || count(crt_idcsrt) "
                    "|| ',' || count(*) FILTER (WHERE crt_datacsrt = '2019-03-06 00:00:00') FROM csrt"),
              "1-27,0,0,27");
    for (const char* vazia :
         {"logs", "sessao", "guarda", "guardaretorno", "inutilizacao", "evento", "email", "emailanexo", "numeronota",
          "numerolote", "consultaretaguarda", "fiscoreducaoz", "fiscoestoque"})
        EXPECT_EQ(Inteiro(std::string("SELECT count(*) FROM ") + vazia), 0) << vazia;
    EXPECT_EQ(GatilhosLog(), 9);

    // The NFS-e date went to the controls with the schema.
    EXPECT_TRUE(dao->AtualizaDataProcessaNFSe(data));
    EXPECT_EQ(Texto("SELECT ctl_ultdatnfse::text FROM controles"), "2026-03-04 05:06:07");
}

TEST_F(Migracao, SchemaEqualsTheCheckedInStore) {
    Migra();
    // The comparison is byte for byte, so the checked-in file must be stored in the form Esquema
    // returns, without the lines it filters out.
    const std::string esperado = LeArquivo(KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/esquema_loja.sql");
    ASSERT_FALSE(esperado.empty());
    const std::string atual = Esquema();
    if (atual != esperado) {
        std::istringstream a(atual), e(esperado);
        std::string la, le;
        int linha = 1;
        // Counts the equal lines at the start: with four equal lines, linha ends at 5, the first
        // that differs.
        while (std::getline(a, la) && std::getline(e, le) && la == le)
            ++linha;
        ADD_FAILURE() << "the store differs from esquema_loja.sql at line " << linha << ":\n  got:      " << la
                      << "\n  expected: " << le;
    }
}

TEST_F(Migracao, StoreWithoutVersionRecordIsConvertedAndASecondRunOnlyRenewsTheControlTriggers) {
    Exec(LeArquivo(KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/loja_sem_versao.sql"));
    Migra();
    EXPECT_EQ(BaseDAO()->GetVersaoBase(), 62);
    // A null would make the whole concatenation null and string_agg would then skip the row, so
    // coalesce writes "-" for a missing SAT serial.
    EXPECT_EQ(Texto("SELECT string_agg(gua_numnot || ':' || gua_modfis || ':' || gua_codser || ':' || gua_mensageria "
                    "|| ':' || coalesce(gua_satserie::text, '-'), ' ' ORDER BY gua_numnot) FROM guarda"),
              "10:59:001:0:900001 11:65:001:0:- 12:55:002:1:- 13:65:----------:0:-");
    EXPECT_EQ(Texto("SELECT string_agg(gir_numerosat::text, ',') FROM girosat"), "900001");
    // The session sequence continues after the highest identifier.
    EXPECT_EQ(Texto("SELECT nextval('sq_ses_id')"), "42");
    EXPECT_EQ(Inteiro("SELECT count(*) FROM logs"), 0);
    EXPECT_EQ(GatilhosLog(), 9);

    const std::string gatilhoLog = OidFuncao("tg_log_guarda");
    const std::string gatilhoControle = OidFuncao("tggua");
    Exec("UPDATE guarda SET gua_msg = 'a' WHERE gua_numnot = 10");
    // Counted after the update, so that whatever it logged is included and the second run can be
    // shown to add nothing.
    const int logs = Inteiro("SELECT count(*) FROM logs");
    Migra();
    EXPECT_EQ(OidFuncao("tg_log_guarda"), gatilhoLog);
    EXPECT_NE(OidFuncao("tggua"), gatilhoControle);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM logs"), logs);
    EXPECT_EQ(GatilhosLog(), 9);
}

TEST_F(Migracao, FailedStepLeavesNothingOfItselfAndALaterRunResumesThere) {
    Migra();
    // Step 61 will fail at its third statement: the column it adds second is already there. The later steps are
    // undone as well, so that the resumed run takes them again.
    Exec("ALTER TABLE guarda DROP COLUMN gua_oricodfil, DROP COLUMN gua_oricodser, DROP COLUMN gua_orinumnot, "
         "DROP COLUMN gua_orimodfis, DROP COLUMN gua_orichavea, DROP COLUMN gua_chaveduv, DROP COLUMN gua_sitduv, "
         "DROP COLUMN gua_xmlduv, DROP COLUMN gua_xmlcancduv; UPDATE base SET bas_verbas = 60");
    // Marks the end of the log so that the search below sees just what this run appended.
    const size_t logAntes = LogAplicacao().size();
    try {
        Migra();
        FAIL() << "the failed step was reported as done";
    } catch (const TKorvelException& e) {
        const std::string msg = e.Message();
        EXPECT_EQ(msg.rfind("Erro ao migrar base.\r\nMensagem: column \"gua_orinumecf\" of relation \"guarda\" already "
                            "exists\r\nSQL: \r\nALTER TABLE guarda ADD COLUMN gua_orinumecf varchar(20)",
                            0),
                  0u)
            << msg;
        EXPECT_NE(LogAplicacao().substr(logAntes).find("Erro em TBaseDAO.MigraBase.\r\n" + msg), std::string::npos);
    }
    // The step was rolled back as a whole: no transaction is left open, the version is still 60
    // and gua_oricodfil is absent again.
    EXPECT_FALSE(con->InTransaction());
    EXPECT_EQ(BaseDAO()->GetVersaoBase(), 60);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM information_schema.columns WHERE column_name = 'gua_oricodfil'"), 0);

    // Removes the obstacle, so the next run can take step 61 from its beginning and go on to 62.
    Exec("ALTER TABLE guarda DROP COLUMN gua_orinumecf");
    Migra();
    EXPECT_EQ(BaseDAO()->GetVersaoBase(), 62);
    // Six are the five gua_ori columns dropped above plus gua_orinumecf.
    EXPECT_EQ(Inteiro("SELECT count(*) FROM information_schema.columns WHERE column_name LIKE 'gua\\_ori%'"), 6);
    EXPECT_EQ(GatilhosLog(), 9);
}

} // namespace
