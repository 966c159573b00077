// The SQL pass-through exports of libfiscora.so, loaded as the checkout program loads it.

#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/SharedLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace korvel::test;
using namespace std::chrono_literals;

using Exportacao8 = const char*(const char*, const char*, const char*, const char*, const char*, const char*,
                                const char*, const char*);

// The third name has 15 characters but 16 bytes in UTF-8, which tells a width counted in
// characters from one counted in bytes. GRAVA_SQL inserts the number it is given, so each call
// that was kept can be seen in the table.
const char* const Esquema = R"(
CREATE TABLE T_SQL (N INTEGER, NOME VARCHAR(60), DATA TIMESTAMP, OBS TEXT);
INSERT INTO T_SQL VALUES (1, 'um', '2024-02-29 13:04:05', NULL), (2, 'dois', NULL, NULL),
                         (3, 'três mais longo', NULL, NULL);
CREATE FUNCTION GRAVA_SQL(p INTEGER) RETURNS INTEGER AS $$
BEGIN INSERT INTO T_SQL (N, NOME) VALUES (p, 'f'); RETURN p; END $$ LANGUAGE plpgsql;
)";

// Returns the value of the expression without the line end xmllint adds. When xmllint fails, the
// result starts with its exit code and holds its output, so the comparison in the test fails and
// shows why.
std::string XPath(const std::string& arquivo, const std::string& expr) {
    const ProgramResult r = RunProgram({"xmllint", "--xpath", expr, arquivo});
    return r.ExitCode == 0 ? TrimRight(r.Output) : "xmllint " + std::to_string(r.ExitCode) + ": " + r.Output;
}

// With --noout the document is parsed but not printed, so the exit code alone gives the verdict.
bool XmlBemFormado(const std::string& arquivo) {
    return RunProgram({"xmllint", "--noout", arquivo}).ExitCode == 0;
}

// The exports log in as the role D.Papel(), while D itself creates the tables and reads them back
// outside the library. What D sees after a call is therefore what the library has committed.
class PassagemSQL : public ::testing::Test {
protected:
    void SetUp() override {
        UseDevelopmentSigningSettings();
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        D.Exec(Esquema);
        // The role does not own the table, so it needs these rights. They also serve GRAVA_SQL,
        // because a PostgreSQL function runs with its caller's rights by default and its INSERT is
        // checked against the role.
        D.Exec("GRANT SELECT, INSERT, UPDATE, DELETE ON T_SQL TO \"" + D.Papel() + "\"");
        // The library is loaded only after the settings and TMPDIR are in place, so they hold from
        // its first call on.
        Lib = std::make_unique<SharedLibrary>("fiscora");
        Consultar = Lib->Get<Exportacao8>("ConsultarNoBanco");
        Executar = Lib->Get<Exportacao8>("ExecutarNoBanco");
        Assinc = Lib->Get<Exportacao8>("ConsultarNoBancoAssinc");
        Resposta = Tmp.File("resposta.xml");
    }
    void TearDown() override {
        // The library is unloaded while the test database and the folder still exist, since
        // members are destroyed only after TearDown.
        Lib.reset();
        ::unsetenv("TMPDIR");
    }

    // The file as the checkout program writes it: 8-bit code page, CR LF.
    std::string Arquivo(const std::string& texto) {
        // The name is the same each time, so a new script replaces the last one. A script must not
        // be written while an earlier call may still be reading its own.
        const std::string path = Tmp.File("comandos.sql");
        std::ofstream(path, std::ios::binary) << Utf8ToWin1252(StringReplace(texto, "\n", "\r\n"));
        return path;
    }
    // The script runs as PG with "F" as the last argument unless a test says otherwise, and its
    // rows go to Resposta.
    std::string Consulta(const std::string& sql, const char* registra = "F", const char* tipo = "PG") {
        return Chama(Consultar, tipo, Arquivo(sql), Resposta, registra);
    }
    std::string Executa(const char* kind, const std::string& sql) {
        // ExecutarNoBanco has the same signature but another order: the kind of statement is the
        // sixth argument, the file the seventh, and there is no answer file. That is why it does
        // not go through Chama.
        const std::string arq = Arquivo(sql);
        return Win1252ToUtf8(Executar(D.Servidor().c_str(), D.Nome().c_str(), "PG", D.Papel().c_str(), "Teste12", kind,
                                      arq.c_str(), "F"));
    }
    std::string Chama(Exportacao8* f, const char* tipo, const std::string& arq, const std::string& resposta,
                      const char* registra, const std::string& banco = "") {
        // An empty banco stands for the test database. The copy in b, like the converted answer
        // path, lives until the call has returned, so the pointers passed stay valid.
        const std::string b = banco.empty() ? D.Nome() : banco;
        return Win1252ToUtf8(f(D.Servidor().c_str(), b.c_str(), tipo, D.Papel().c_str(), "Teste12", arq.c_str(),
                               Utf8ToWin1252(resposta).c_str(), registra));
    }
    // Gives the whole content of N in order as one text, such as "1,2,3,7", so a lost row and a
    // surplus row both show.
    std::string Linhas() { return D.Texto("SELECT string_agg(N::text, ',' ORDER BY N) FROM T_SQL"); }

    TempFolder Tmp;
    FiscoraTestDatabase D;
    std::unique_ptr<SharedLibrary> Lib;
    Exportacao8* Consultar = nullptr;
    Exportacao8* Executar = nullptr;
    Exportacao8* Assinc = nullptr;
    std::string Resposta;
};

TEST_F(PassagemSQL, QueriesAnswerTheirRowsAsXml) {
    EXPECT_EQ(Consulta("SELECT N, NOME, DATA, OBS FROM T_SQL ORDER BY N;"), "3 linhas retornadas.");
    ASSERT_TRUE(XmlBemFormado(Resposta));
    EXPECT_EQ(XPath(Resposta, "count(//*[local-name()='row'])"), "3");
    // The expected date is formatted by DateTimeToStr as well, so the test follows the runtime
    // library's format instead of fixing one of its own.
    EXPECT_EQ(XPath(Resposta, "string(//*[local-name()='row'][1]/@data)"),
              DateTimeToStr(EncodeDateTime(2024, 2, 29, 13, 4, 5, 0)));
    // Reads the maxLength declared for one column. Names are compared through local-name() because
    // xmllint --xpath has no way to bind the namespace prefixes; the columns are asked for in
    // lower case, as PostgreSQL folds unquoted names.
    const auto largura = [&](const char* coluna) {
        return XPath(Resposta, std::string("string(//*[local-name()='AttributeType'][@name='") + coluna +
                                   "']/*[local-name()='datatype']/@*[local-name()='maxLength'])");
    };
    EXPECT_EQ(largura("data"), "20");
    EXPECT_EQ(largura("nome"), "15"); // "três mais longo", in characters
    EXPECT_EQ(largura("obs"), "1");   // every value null

    // the last query needs no ";", and only its rows are answered; one row is still "linhas"
    EXPECT_EQ(Consulta("SELECT N FROM T_SQL;\nSELECT N\n  FROM T_SQL\n WHERE N = 2"), "1 linhas retornadas.");
    // One row, not four, shows that the new answer replaced the old file instead of being added to
    // it.
    EXPECT_EQ(XPath(Resposta, "count(//*[local-name()='row'])"), "1");
    EXPECT_EQ(Consulta("SELECT N FROM T_SQL WHERE N < 0;"), "Nenhuma linha retornada.");

    // without a query the answer file stays as it was
    const std::string antes = ReadFile(Resposta);
    // The comment after the last ";" is not taken for an unfinished statement, and a script of
    // calls alone answers with an empty text.
    EXPECT_EQ(Consulta("EXECUTE GRAVA_SQL(7);\n-- fim\n"), "");
    EXPECT_EQ(ReadFile(Resposta), antes);
    EXPECT_EQ(Linhas(), "1,2,3,7");
}

TEST_F(PassagemSQL, CallsCommitAndRollbacksUndoTheCallAndItsAccessRow) {
    const int uids = D.Inteiro("SELECT COUNT(*) FROM KV_UID");
    // Starting from 1, 2, 3, the 4 is inserted and rolled back, then 5 is inserted, so the query
    // finds 1, 2, 3 and 5: four rows.
    EXPECT_EQ(Consulta("EXECUTE GRAVA_SQL(4);\nROLLBACK;\nEXECUTE GRAVA_SQL(5);\nSELECT N FROM T_SQL ORDER BY N;"),
              "4 linhas retornadas.");
    // the rollback took the call and the access row written in its transaction; the later call stands
    EXPECT_EQ(Linhas(), "1,2,3,5");
    EXPECT_EQ(D.Inteiro("SELECT COUNT(*) FROM KV_UID"), uids);

    // Without a ROLLBACK both stay: the call adds 6 to the table, and one row is added to KV_UID.
    EXPECT_EQ(Consulta("EXECUTE GRAVA_SQL(6);"), "");
    EXPECT_EQ(D.Inteiro("SELECT COUNT(*) FROM KV_UID"), uids + 1);
    EXPECT_EQ(Linhas(), "1,2,3,5,6");
}

// Each script starts with GRAVA_SQL(8), which works, and then fails. Finding 1,2,3 afterwards
// shows that the earlier call was undone along with the failing statement.
TEST_F(PassagemSQL, FailuresEndTheScriptAndChangeNothing) {
    struct Caso {
        const char* Sql;
        const char* Resposta;
    };
    const Caso casos[] = {
        {"EXECUTE GRAVA_SQL(8);\nUPDATE T_SQL SET N = 0;\nSELECT N FROM T_SQL;",
         "ERRO: [Consultar no Banco] comando SQL não reconhecido (esperado SELECT, EXECUTE ou ROLLBACK):\r\nUPDATE "
         "T_SQL SET N = 0;"},
        {"EXECUTE GRAVA_SQL(8);\nEXECUTE GRAVA_SQL(9)",
         "ERRO: [Consultar no Banco] comando SQL sem ';' no fim do arquivo:\r\nEXECUTE GRAVA_SQL(9)"},
        {"EXECUTE GRAVA_SQL(8);\nROLLBACK",
         "ERRO: [Consultar no Banco] comando SQL sem ';' no fim do arquivo:\r\nROLLBACK"},
        {"EXECUTE GRAVA_SQL(8);\nSELECT X FROM NAO_EXISTE;",
         "ERRO: [Consultar no Banco] ao executar Consulta:\r\nrelation \"nao_existe\" does not exist"},
        {"EXECUTE GRAVA_SQL(8);\nEXECUTE NAO_EXISTE(1);", "ERRO: [Consultar no Banco] ao executar Função:\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Sql);
        const std::string r = Consulta(c.Sql);
        // The expected text only has to begin the answer, so whatever the server adds after it is
        // left open.
        EXPECT_TRUE(StartsStr(c.Resposta, r)) << r;
        EXPECT_EQ(Linhas(), "1,2,3");
    }
    // No script in this test succeeds, so a count of zero means that the access rows were rolled
    // back too.
    EXPECT_EQ(D.Inteiro("SELECT COUNT(*) FROM KV_UID"), 0);
}

// Kind "E" runs a bare function call, without EXECUTE or ";", and answers with a fixed text. Kind
// "N" runs a statement and answers with the number of rows it affected, using "linhas" for one row
// as well.
TEST_F(PassagemSQL, SingleStatements) {
    EXPECT_EQ(Executa("E", "GRAVA_SQL(10)"), "Função/Procedimento executado com sucesso.");
    EXPECT_EQ(Linhas(), "1,2,3,10");
    EXPECT_EQ(Executa("N", "UPDATE T_SQL SET OBS = 'x' WHERE N IN (1, 2)"), "2 linhas afetadas.");
    EXPECT_EQ(Executa("N", "UPDATE T_SQL SET OBS = 'x' WHERE N < 0"), "Nenhuma linha afetada.");
    // The colon stands inside a quoted literal and must not be read as the start of a parameter;
    // the next check confirms that ":x" was stored as written.
    EXPECT_EQ(Executa("N", "UPDATE T_SQL SET OBS = ':x' WHERE N = 3"), "1 linhas afetadas.");
    EXPECT_EQ(D.Texto("SELECT OBS FROM T_SQL WHERE N = 3"), ":x");

    // The server refuses 'a' for an integer column. The answer speaks of função/procedimento
    // although the kind is "N", and the table keeps its numbers.
    const std::string r = Executa("N", "UPDATE T_SQL SET N = 'a'");
    EXPECT_TRUE(StartsStr("ERRO: [Executar no Banco] ao executar função/procedimento:\r\n", r)) << r;
    EXPECT_EQ(Linhas(), "1,2,3,10");
}

TEST_F(PassagemSQL, MissingFileIsAnsweredBeforeConnecting) {
    const std::string falta = Tmp.File("nao-ha.sql");
    const char* registra = "T";
    EXPECT_EQ(Chama(Consultar, "PG", falta, Resposta, registra),
              "ERRO: [Consultar no Banco] Arquivo de consulta " + falta + " não existe.");
    EXPECT_EQ(Win1252ToUtf8(Executar(D.Servidor().c_str(), D.Nome().c_str(), "PG", D.Papel().c_str(), "Teste12", "E",
                                     falta.c_str(), registra)),
              "ERRO: [Executar no Banco] Arquivo de execução " + falta + " não existe.");
    EXPECT_EQ(Chama(Assinc, "PG", falta, Resposta, registra),
              "ERRO: [Consultar no Banco Assinc] Arquivo de consulta " + falta + " não existe.");
    // No access row exists although "T" was passed each time, so none of the three calls got as
    // far as writing one.
    EXPECT_EQ(D.Inteiro("SELECT COUNT(*) FROM KV_UID"), 0);
}

TEST_F(PassagemSQL, AsynchronousQueryAnswersAtOnceAndLeavesAWholeFile) {
    // An empty text means that the query was accepted; its rows, and their number, are found only
    // in the file.
    EXPECT_EQ(Chama(Assinc, "PG", Arquivo("SELECT N, NOME FROM T_SQL ORDER BY N;"), Resposta, "F"), "");
    // polled as the caller does: the first sight of the file is the whole answer
    std::string xml;
    // Waits 12000 times 5 ms, about a minute, before giving up. An existing but empty file would
    // be read again, without a pause.
    for (int i = 0; i < 12000 && xml.empty(); ++i) {
        if (std::filesystem::exists(Resposta))
            xml = ReadFile(Resposta);
        else
            std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(xml.empty());
    EXPECT_TRUE(XmlBemFormado(Resposta));
    EXPECT_EQ(XPath(Resposta, "count(//*[local-name()='row'])"), "3");
    // No file with the suffix "_" may be left beside the finished answer.
    EXPECT_FALSE(std::filesystem::exists(Resposta + "_"));

    // A database that cannot be opened is reported by the call itself, not later in the
    // background, and no answer file is made that a polling caller could take for a result.
    const std::string r =
        Chama(Assinc, "PG", Arquivo("SELECT 1 AS UM FROM DUAL"), Tmp.File("outra.xml"), "F", "nao_existe_base");
    EXPECT_TRUE(StartsStr("ERRO: [Consultar no Banco Assinc] não foi possível consultar.\r\n", r)) << r;
    EXPECT_FALSE(std::filesystem::exists(Tmp.File("outra.xml")));
    // the worker may still be closing its connection: the library stays loaded for the process's life, as in
    // the checkout program (held, so it is no leak)
    D.SessoesDoPapel(D.Papel());
    static auto* carregadas = new std::vector<std::unique_ptr<SharedLibrary>>;
    // Once Lib has been moved from it is null, so the reset in TearDown unloads nothing.
    carregadas->push_back(std::move(Lib));
}

} // namespace
