/*
 * Runs script files of SQL statements through TThreadConsultaBanco against a PostgreSQL test
 * database and checks three results: the XML answer file, the exception given to the end notice
 * and the rows left in the database. The fixture builds a new database and temporary folder for
 * each test and keeps a connection of its own, apart from the worker's, to prepare data and read
 * back what was committed. A test normally writes the script, starts the worker, waits on a future
 * set by the end notice and only then looks at the file and the tables. One test skips the thread
 * and compares the two writers of a query result directly.
 */
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/tests/support/XmlLido.h"
#include "platform/db/tests/support/XmlLint.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "shared/async/KVUExecutorComandos.h"
#include "shared/async/KVUThreadConsultaBanco.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUHelperConexaoUni.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/log/KVUKorvelLog.h"
#include "signing/SigningSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace {

using korvel::test::PgTestDatabase;
using korvel::test::XmlLido;
using korvel::test::XmlLintAccepts;
using namespace std::chrono_literals;

// The accents make the two counts differ, so a width measured in bytes instead of characters shows
// up in the maxLength checks.
const char* const Longo = "Pão de queijo, café e açúcar mascavo."; // 37 characters, 41 bytes

// GRAVA_ASYNC leaves a visible row, so commits and rollbacks can be read from T_ASYNC.
// EXIGE_SESSAO refuses until the temporary table tmp_uid exists in the calling session, while
// SEMPRE_SESSAO refuses on the repeated attempt too. Their message must keep containing the text
// of SessaoExigida in the thread's source, because Consulta recognises the refusal by that text
// alone.
const char* const Esquema = R"(
CREATE TABLE T_ASYNC (N INTEGER, NOME VARCHAR(60), DATA TIMESTAMP);
CREATE FUNCTION GRAVA_ASYNC(p INTEGER) RETURNS INTEGER AS $$
BEGIN INSERT INTO T_ASYNC (N, NOME) VALUES (p, 'ok'); RETURN p; END $$ LANGUAGE plpgsql;
CREATE FUNCTION FALHA_ASYNC() RETURNS INTEGER AS $$
BEGIN RAISE EXCEPTION 'falhou de propósito'; END $$ LANGUAGE plpgsql;
CREATE FUNCTION EXIGE_SESSAO() RETURNS INTEGER AS $$
BEGIN
  IF to_regclass('pg_temp.tmp_uid') IS NULL THEN
    RAISE EXCEPTION 'Não é permitido deletar esse registro sem uma sessão de banco de dados válida';
  END IF;
  RETURN 1;
END $$ LANGUAGE plpgsql;
CREATE FUNCTION SEMPRE_SESSAO() RETURNS INTEGER AS $$
BEGIN RAISE EXCEPTION 'Não é permitido deletar esse registro sem uma sessão de banco de dados válida'; END $$
LANGUAGE plpgsql;
INSERT INTO KV_IDF (VERBAS, VERSEG, MANUT, RELEASE) VALUES (220, '5,11', 'F', 0);
)";

class ConsultaAssincrona : public ::testing::Test {
protected:
    // Order matters here: TMPDIR can point to the folder only once it exists, and the signing
    // settings are reloaded after their variable is set. SetTipoBancoSQL changes state outside the
    // fixture, which the worker reads through GetTipoBancoSQL when it registers an access.
    void SetUp() override {
        pasta = std::make_unique<TTempDirectory>("consulta");
        setenv("TMPDIR", pasta->Path().c_str(), 1);
        setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        SetTipoBancoSQL(1);
        db = std::make_unique<PgTestDatabase>();
        THelperConexaoUni::ConectaPassandoDados(conn, 1, Servidor(), db->Name(), db->User(), "");
        conn.ExecSQL(Esquema);
        TDbQuery q(&conn);
        // N = 10 has a date and a short name, N = 20 the long name and a NULL date. Later checks
        // take "10,20" as the untouched state of the table.
        q.SQL().Add("INSERT INTO T_ASYNC VALUES (10, 'curto', '2024-02-29 13:04:05'), (20, :LONGO, NULL)");
        q.ParamByName("LONGO").SetAsString(Longo);
        q.ExecSQL();
        retorno = pasta->Path() + "resposta.xml";
    }
    // The connection is closed before the database object goes, as PostgreSQL refuses a plain DROP
    // DATABASE while a session is still connected to it.
    void TearDown() override {
        conn.Close();
        db.reset();
        unsetenv("TMPDIR");
    }

    std::string Servidor() const { return db->Host() + ":" + db->Port(); }

    // The statements as the checkout program writes them: 8-bit code page, CR LF.
    std::string ArquivoSQL(const std::string& texto) {
        // The name is the same on each call, so a new script replaces the last one. That does no
        // harm to a running worker, since Create loads the whole file before it returns.
        const std::string path = pasta->Path() + "consulta.sql";
        // The text must come with bare LF, or the replacement would double the CR. The encoding
        // has to match the Win1252 that Create reads with.
        WriteFileBytes(path, Utf8ToWin1252(StringReplace(texto, "\n", "\r\n")));
        return path;
    }

    // Starts the thread; the future gives the end notice.
    std::future<std::exception_ptr> Inicia(const std::string& sql, const std::string& resposta) {
        // Shared because std::function needs a copyable target and a promise can only be moved.
        // The callback's copy also keeps the promise alive if the test stops waiting.
        auto fim = std::make_shared<std::promise<std::exception_ptr>>();
        auto futuro = fim->get_future();
        TThreadConsultaBanco::Create(ArquivoSQL(sql), resposta, Servidor(), db->Name(), "PG", db->User(), "", "5.7-R0",
                                     true, [fim](std::exception_ptr e) { fim->set_value(e); });
        return futuro;
    }

    // Runs the file to its end; the wait bound only keeps a hung thread from hanging the suite.
    std::exception_ptr Roda(const std::string& sql) {
        auto futuro = Inicia(sql, retorno);
        // On a timeout the null returned looks like a normal end, so the recorded failure is what
        // marks the test. The future of a promise does not block when destroyed, so the detached
        // worker may still be running.
        if (futuro.wait_for(60s) != std::future_status::ready) {
            ADD_FAILURE() << "the thread did not end";
            return nullptr;
        }
        return futuro.get();
    }

    // Reads through the fixture's own connection, so work the worker has not committed stays
    // invisible.
    std::string Texto(const std::string& sql) { return korvel::test::Scalar(conn, sql); }

    std::unique_ptr<TTempDirectory> pasta;
    std::unique_ptr<PgTestDatabase> db;
    TDbConnection conn;
    std::string retorno;
};

// Needs a non-null pointer, as rethrowing a null one is undefined. The result has the form "Class:
// message".
std::string Mensagem(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return ExceptionClassName(x) + ": " + x.what();
    }
}

// The first SELECT is replaced by the last one as the answer, and the last needs no ";" because
// the file ends there.
TEST_F(ConsultaAssincrona, AnswerAppearsWholeWithTheLastSelectsRows) {
    auto futuro = Inicia("SELECT COUNT(*) AS QTD FROM T_ASYNC;\n"
                         "EXECUTE GRAVA_ASYNC(1);\n"
                         "ROLLBACK;\n"
                         "EXECUTE GRAVA_ASYNC(2);\n"
                         "SELECT N, NOME, DATA\n"
                         "  FROM T_ASYNC\n"
                         " ORDER BY N",
                         retorno);
    // Poll as the caller does: the first sight of the file is the whole and final answer.
    std::string xml;
    // Waits at least 12000 x 5 ms = 60 s before giving up. Polling the file, not the future, is
    // what exercises the rename: a partly written answer under the final name could be caught
    // here.
    for (int i = 0; i < 12000 && xml.empty(); ++i) {
        if (FileExists(retorno))
            xml = ReadFileBytes(retorno);
        else
            std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(xml.empty()) << "no answer file";
    ASSERT_EQ(futuro.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(futuro.get(), nullptr);
    EXPECT_TRUE(XmlLintAccepts(retorno));
    EXPECT_FALSE(FileExists(retorno + "_"));

    const XmlLido x(xml);
    ASSERT_TRUE(x.Ok()) << xml;
    // Three columns identify the last SELECT; the first one would give the single column QTD.
    EXPECT_EQ(x.Texto("count(//s:AttributeType)"), "3");
    EXPECT_EQ(x.Texto("string(//s:AttributeType[1]/@name)"), "n");
    EXPECT_EQ(x.Texto("string(//s:AttributeType[1]/s:datatype/@dt:type)"), "int");
    // a VARCHAR(60) whose longest value has 37 characters
    EXPECT_EQ(x.Texto("string(//s:AttributeType[@name='nome']/s:datatype/@dt:type)"), "string");
    // A byte count would give 41 and the declared size 60.
    EXPECT_EQ(x.Texto("string(//s:AttributeType[@name='nome']/s:datatype/@dt:maxLength)"), "37");
    EXPECT_EQ(x.Texto("string(//s:AttributeType[@name='data']/s:datatype/@dt:type)"), "string");
    // The width is fixed at 20, although the text "29/02/2024 13:04:05" has 19 characters.
    EXPECT_EQ(x.Texto("string(//s:AttributeType[@name='data']/s:datatype/@dt:maxLength)"), "20");
    // the ROLLBACK took GRAVA_ASYNC(1) away; GRAVA_ASYNC(2) ran after it without a transaction
    EXPECT_EQ(x.Texto("count(//z:row)"), "3");
    EXPECT_EQ(x.Texto("string(//z:row[1]/@n)"), "2");
    EXPECT_EQ(x.Texto("string(//z:row[1]/@nome)"), "ok");
    // Row 1 is N = 2, inserted without DATA; a NULL is written by leaving the attribute out.
    EXPECT_EQ(x.Texto("count(//z:row[1]/@data)"), "0");
    EXPECT_EQ(x.Texto("string(//z:row[2]/@data)"), "29/02/2024 13:04:05");
    EXPECT_EQ(x.Texto("string(//z:row[3]/@nome)"), Longo);
    EXPECT_EQ(Texto("SELECT string_agg(N::text, ',' ORDER BY N) FROM T_ASYNC"), "2,10,20");
}

// Whatever fails, the thread itself ends normally: the error becomes the answer file and the end
// notice gets null.
TEST_F(ConsultaAssincrona, FailedRunLeavesTheErrorFormAndUndoesItsWork) {
    struct Caso {
        const char* Nome;
        const char* Preparo; // run before the thread, may be empty
        const char* Sql;
        const char* Tipo;
        const char* Trecho;
        const char* Acessos; // access rows the run leaves: committed on their own, they outlive its failure
    };
    // An access is registered before the first statement if the script holds an EXECUTE, or after
    // a SELECT is refused for lack of a session. Splitting comes earlier still, so the script
    // ending in a bare ROLLBACK leaves 0 rows despite its EXECUTE. The refused signing version
    // stops the registration itself, hence 0 and no GRAVA_ASYNC(4). Its UPDATE of KV_IDF is not
    // undone between cases, so a case placed after it would run under '9,0' too.
    const Caso casos[] = {
        {"execute fails after a select", "", "SELECT N FROM T_ASYNC;\nEXECUTE GRAVA_ASYNC(3);\nEXECUTE FALHA_ASYNC();",
         "EDbError", "falhou de propósito", "1"},
        {"select fails after a select", "", "SELECT N FROM T_ASYNC;\nSELECT X FROM NAO_EXISTE", "EDbError",
         "nao_existe", "0"},
        {"statement of no known kind", "", "SELECT N FROM T_ASYNC;\nUPDATE T_ASYNC SET N = 0;\nSELECT N FROM T_ASYNC;",
         "TKorvelException",
         "Comando SQL não reconhecido na consulta assíncrona (esperado SELECT, EXECUTE ou ROLLBACK):\r\nUPDATE "
         "T_ASYNC SET N = 0;",
         "0"},
        {"rollback without a semicolon at the end", "", "EXECUTE GRAVA_ASYNC(3);\nROLLBACK", "TKorvelException",
         "Comando SQL sem ';' no fim do arquivo na consulta assíncrona:\r\nROLLBACK", "0"},
        {"session still refused after the register", "", "SELECT SEMPRE_SESSAO() AS OK FROM DUAL", "EDbError",
         "sem uma sessão de banco de dados válida", "1"},
        {"signing version below the database's", "UPDATE KV_IDF SET VERSEG = '9,0'", "EXECUTE GRAVA_ASYNC(4);",
         "EDLLError", "versão inferior a mínima exigida pelo sistema(9,0)", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Without this the previous case's file would satisfy the existence check below.
        DeleteFile(retorno);
        // Makes the final count cover this case's run alone.
        conn.ExecSQL("DELETE FROM KV_UID");
        if (*c.Preparo)
            conn.ExecSQL(c.Preparo);
        EXPECT_EQ(Roda(c.Sql), nullptr);
        ASSERT_TRUE(FileExists(retorno));
        EXPECT_TRUE(XmlLintAccepts(retorno));
        const XmlLido x(ReadFileBytes(retorno));
        EXPECT_EQ(x.Texto("string(//s:AttributeType[1]/@name)"), "ErroXmlDll");
        EXPECT_EQ(x.Texto("string(//s:AttributeType[1]/s:datatype/@rs:long)"), "true");
        EXPECT_EQ(x.Texto("string(//s:AttributeType[2]/@name)"), "TipoXmlDll");
        EXPECT_EQ(x.Texto("string(//s:AttributeType[2]/s:datatype/@dt:maxLength)"), "255");
        EXPECT_EQ(x.Texto("count(//z:row)"), "1");
        EXPECT_EQ(x.Texto("string(//z:row/@TipoXmlDll)"), c.Tipo);
        // Two fragments contain CR LF. An XML parser turns raw line breaks in an attribute into
        // spaces, so they match only if the file holds them as character references.
        EXPECT_TRUE(ContainsStr(x.Texto("string(//z:row/@ErroXmlDll)"), c.Trecho))
            << x.Texto("string(//z:row/@ErroXmlDll)");
        EXPECT_EQ(Texto("SELECT string_agg(N::text, ',' ORDER BY N) FROM T_ASYNC"), "10,20");
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM KV_UID"), c.Acessos);
    }
}

// The registration is committed before the script's transaction starts, so the script's own
// ROLLBACK reaches GRAVA_ASYNC(5) but not the access row.
TEST_F(ConsultaAssincrona, RolledBackRunKeepsItsAccessRow) {
    EXPECT_EQ(Roda("EXECUTE GRAVA_ASYNC(5);\nSELECT N FROM T_ASYNC;\nROLLBACK;"), nullptr);
    EXPECT_EQ(Texto("SELECT string_agg(N::text, ',' ORDER BY N) FROM T_ASYNC"), "10,20");
    EXPECT_EQ(Texto("SELECT COUNT(*) || '|' || MAX(NOMSIS) FROM KV_UID"), "1|Fiscora.DLL");
}

TEST_F(ConsultaAssincrona, ValuesWithControlCharactersKeepTheAnswerWellFormed) {
    // The notice about removed characters is logged at nlAviso, so that level must be on during
    // the run.
    SetNivelLog(nlAviso);
    conn.ExecSQL("INSERT INTO T_ASYNC (N, NOME) VALUES (30, 'a' || chr(1) || 'b' || chr(31) || 'c' || chr(9) || 'd')");
    EXPECT_EQ(Roda("SELECT N, NOME FROM T_ASYNC ORDER BY N"), nullptr);
    // Set before the first ASSERT, which would leave the test early with the wider level still on.
    SetNivelLog(nlErro);
    ASSERT_TRUE(FileExists(retorno));
    EXPECT_TRUE(XmlLintAccepts(retorno));
    const XmlLido x(ReadFileBytes(retorno));
    // XML 1.0 admits the tab, chr(9), but not chr(1) or chr(31), so only those two disappear.
    EXPECT_EQ(x.Texto("string(//z:row[3]/@nome)"), "abc\td");
    std::string log;
    // The log's name is not fixed here, so the text of each .LOG file in the folder is joined and
    // searched.
    for (const auto& e : std::filesystem::directory_iterator(pasta->Path()))
        if (EndsStr(".LOG", e.path().string()))
            log += ReadFileBytes(e.path().string());
    // The row is counted from 0 inside and from 1 in the message: N = 30 sorts third, index 2,
    // logged as "linha 3".
    EXPECT_TRUE(ContainsStr(log, "coluna nome, linha 3")) << log;
}

TEST_F(ConsultaAssincrona, ResultWrittenRowByRowIsTheAnswerTablesDocument) {
    TDbQuery q(&conn);
    // The first row gives each of the eleven columns a type and a value, with characters XML must
    // escape and a bigint beyond 32 bits. The second is entirely NULL, and the third mixes empty
    // texts, negatives and a small exponent, so NULL and empty can be told apart.
    q.SQL().Add("SELECT * FROM (VALUES"
                " ('a&b<c>\"d''e' || chr(9) || chr(1) || 'ção', 1::smallint, 9000000000::bigint, 12.5::numeric(15,2),"
                "  2.25::float8, true, DATE '2024-02-29', TIMESTAMP '2024-02-29 13:04:05', TIME '07:08:09',"
                "  '\\x00ff'::bytea, 'x'::char(3)),"
                " (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                " ('', -3::smallint, -1::bigint, -0.01::numeric(15,2), -1e-5::float8, false, NULL, NULL, NULL,"
                "  ''::bytea, '')"
                ") AS V(TEXTO, PEQUENO, GRANDE, PRECO, FATOR, ATIVO, DIA, MOMENTO, HORA, BYTES, FIXO)");
    q.Open();
    TMemTable::TCelulaLimpa limpa;
    const std::string arquivo = pasta->Path() + "linhas.xml";
    EXPECT_EQ(SalvaResultadoXML(q, arquivo, &limpa), 3);
    EXPECT_EQ(limpa.Campo, "texto");
    // Counted from 0: the chr(1) sits in the first row.
    EXPECT_EQ(limpa.Linha, 0);
    // Both functions walk the same open query, so the texts agree only if the second walk starts
    // again from the first row.
    EXPECT_EQ(ReadFileBytes(arquivo), TabelaDoResultado(q)->SaveToXMLString());
    EXPECT_TRUE(XmlLintAccepts(arquivo));

    q.Close();
    q.SQL().Clear();
    q.SQL().Add("SELECT N FROM T_ASYNC WHERE N < 0");
    q.Open();
    // A result without rows still produces a document, and the pointer for the cleaned cell may be
    // null. The path is reused, so the earlier three-row file must be replaced.
    EXPECT_EQ(SalvaResultadoXML(q, arquivo, nullptr), 0);
    EXPECT_EQ(ReadFileBytes(arquivo), TabelaDoResultado(q)->SaveToXMLString());
}

// The flag FAcessoRegistrado, set by the registration made before the first statement, keeps the
// three EXECUTEs from adding rows of their own.
TEST_F(ConsultaAssincrona, AccessIsRegisteredOnceByTheFirstExecute) {
    // nothing is selected, so nothing is answered; a trailing comment is no statement
    EXPECT_EQ(Roda("EXECUTE GRAVA_ASYNC(1);\nEXECUTE GRAVA_ASYNC(2);\nEXECUTE GRAVA_ASYNC(3);\n-- fim\n"), nullptr);
    EXPECT_EQ(Texto("SELECT string_agg(N::text, ',' ORDER BY N) FROM T_ASYNC"), "1,2,3,10,20");
    EXPECT_EQ(Texto("SELECT COUNT(*) || '|' || MAX(NOMSIS) || '|' || MAX(VERSIS) FROM KV_UID"), "1|Fiscora.DLL|5.7-R0");
    // The answer is written only when a SELECT has filled FResultado, so a caller polling for the
    // file after such a script would wait in vain.
    EXPECT_FALSE(FileExists(retorno));
}

// The first attempt fails and aborts the transaction; Consulta rolls back, registers the access
// and opens the query again. The retry succeeds only if tmp_uid was created on the worker's own
// connection, as temporary tables belong to one session.
TEST_F(ConsultaAssincrona, RefusedSessionRegistersTheAccessAndRunsTheQueryAgain) {
    // the 8-bit text of the file arrives whole and is measured in characters
    EXPECT_EQ(Roda("SELECT EXIGE_SESSAO() AS OK, 'Ação' AS TXT FROM DUAL"), nullptr);
    ASSERT_TRUE(FileExists(retorno));
    const XmlLido x(ReadFileBytes(retorno));
    EXPECT_EQ(x.Texto("string(//z:row/@ok)"), "1");
    EXPECT_EQ(x.Texto("string(//z:row/@txt)"), "Ação");
    // "Ação" has 4 characters but 6 bytes in UTF-8.
    EXPECT_EQ(x.Texto("string(//s:AttributeType[@name='txt']/s:datatype/@dt:maxLength)"), "4");
    EXPECT_EQ(Texto("SELECT COUNT(*) || '|' || MAX(NOMSIS) FROM KV_UID"), "1|Fiscora.DLL");
}

TEST_F(ConsultaAssincrona, ErrorAnswerThatCannotBeWrittenEndsTheThreadWithoutAFile) {
    // The folder does not exist, so neither the temporary file nor the answer can be created.
    // GravaErro then throws out of Execute, and the worker's outer catch hands that exception to
    // the end notice.
    retorno = pasta->Path() + "nao-existe/resposta.xml";
    const std::exception_ptr fim = Roda("SELECT X FROM NAO_EXISTE");
    // Must stop the test on null, because Mensagem cannot take one.
    ASSERT_NE(fim, nullptr);
    const std::string m = Mensagem(fim);
    // The type after "Tipo:" is that of the original query error, not of the failed write.
    EXPECT_TRUE(StartsStr("TKorvelException: Erro ao gravar log de erro da consulta assíncrona.\r\nTipo: EDbError", m))
        << m;
    EXPECT_FALSE(FileExists(retorno));
}

TEST_F(ConsultaAssincrona, MissingFilesAndFailedConnectionsAreAnsweredWithoutHoldingTheCreator) {
    // Capturing this local by reference is sound only because an unreadable script starts no
    // thread that could outlive the test.
    bool terminou = false;
    TThreadConsultaBanco::Create(pasta->Path() + "nao-ha.sql", retorno, Servidor(), db->Name(), "PG", db->User(), "",
                                 "5.7-R0", true, [&terminou](std::exception_ptr) { terminou = true; });
    // written before Create returns, and no thread was started
    ASSERT_TRUE(FileExists(retorno));
    // The end notice is not called on this path, so a caller must not wait for it after an
    // unreadable script.
    EXPECT_FALSE(terminou);
    EXPECT_EQ(XmlLido(ReadFileBytes(retorno)).Texto("string(//z:row/@TipoXmlDll)"), "EFOpenError");

    // the worker connects: a connection that fails is its answer, and Create has returned before
    DeleteFile(retorno);
    const std::string sql = ArquivoSQL("SELECT 1 AS UM FROM DUAL");
    // Built by hand because Inicia connects to the fixture's database, and this run needs a name
    // that does not exist.
    auto fim = std::make_shared<std::promise<std::exception_ptr>>();
    auto futuro = fim->get_future();
    TThreadConsultaBanco::Create(sql, retorno, Servidor(), "nao_existe_base", "PG", db->User(), "", "5.7-R0", true,
                                 [fim](std::exception_ptr e) { fim->set_value(e); });
    ASSERT_EQ(futuro.wait_for(60s), std::future_status::ready);
    // The worker catches the failed connection, writes it as the answer and skips Execute, so the
    // notice still gets null.
    EXPECT_EQ(futuro.get(), nullptr);
    ASSERT_TRUE(FileExists(retorno));
    const XmlLido x(ReadFileBytes(retorno));
    EXPECT_TRUE(StartsStr("Base de dados nao_existe_base não existe!", x.Texto("string(//z:row/@ErroXmlDll)")))
        << x.Texto("string(//z:row/@ErroXmlDll)");
    EXPECT_EQ(x.Texto("string(//z:row/@TipoXmlDll)"), "TKorvelException");

    // a server kind it does not know is refused before any thread starts
    DeleteFile(retorno);
    // The kind is matched by exact case: "pg" is not "PG". The exception leaves Create on the
    // caller's thread, outside the block that turns a load error into an answer, so no file
    // appears.
    EXPECT_THROW(
        TThreadConsultaBanco::Create(sql, retorno, Servidor(), db->Name(), "pg", db->User(), "", "5.7-R0", true),
        TKorvelException);
    EXPECT_FALSE(FileExists(retorno));
}

} // namespace
