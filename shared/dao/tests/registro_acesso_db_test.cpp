/*
 * Runs the access-record functions against a PostgreSQL test database and reads back what they
 * left in KV_UID, TMP_UID and the error log. The fixture gives each test a new folder and a new
 * DaoTestDatabase, so rows, sequence positions and keys do not carry over. Expected signatures are
 * recomputed from the stored columns, not from the call's arguments, so a row that differs from
 * the text signed for it fails. The signing settings are process-wide, and building the next
 * DaoTestDatabase is what restores them after a test has pointed them elsewhere.
 */
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "shared/dao/KVUFuncaoBanco.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/log/KVULogErro.h"
#include "signing/SigningSettings.h"
#include "signing/TextSignature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using korvel::test::DaoTestDatabase;

// The signature of a KV_UID row, rebuilt from its stored columns: the text signature of "KV_UID",
// the row's signed text and the company code 0.
std::string AssinaturaEsperada(TDbConnection& conn, int coduid) {
    TDbQuery q(&conn);
    q.SQL().Add("SELECT * FROM KV_UID WHERE CODUID = :CODUID");
    q.ParamByName("CODUID").SetAsInteger(coduid);
    q.Open();
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not compile
    // in a function that returns a string.
    EXPECT_EQ(q.RecordCount(), 1);
    // The column order is part of the signature. Texts are trimmed and upper-cased, numbers go in
    // as stored, and nn stands for minutes because mm is the month. Key 1 of caixa1 on loja-01
    // gives "1CAIXA1", the date, then "LOJA-012205.5-R0KORVELLOJANEPEDIX" and the session number.
    const std::string texto = q.FieldByName("CODUID").AsString() + UpperCase(Trim(q.FieldByName("USEROS").AsString())) +
                              FormatDateTime("dd/mm/yyyy hh:nn:ss", q.FieldByName("DATOPE").AsDateTime()) +
                              UpperCase(Trim(q.FieldByName("NOMMAQ").AsString())) + q.FieldByName("VERBAS").AsString() +
                              UpperCase(Trim(q.FieldByName("VERSIS").AsString())) +
                              UpperCase(Trim(q.FieldByName("NOMSIS").AsString())) +
                              q.FieldByName("SESSION_ID").AsString();
    // The signature is taken over Windows-1252 bytes, where an accented letter is one byte and not
    // the two of UTF-8.
    return CalculaAssinaturaTextoAnsi(Utf8ToWin1252("KV_UID" + texto + "0"));
}

class RegistroAcesso : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the six X characters in place.
        char modelo[] = "/tmp/registroXXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
        // Set before the database object is built and before a test body runs, so whatever looks
        // up the temporary folder during the test finds this one.
        setenv("TMPDIR", pasta.c_str(), 1);
        d = std::make_unique<DaoTestDatabase>();
    }
    void TearDown() override {
        // The connection and database go first, while the folder still exists. TearDown also runs
        // when SetUp stopped at mkdtemp; then d is null and pasta is empty, and both steps do
        // nothing.
        d.reset();
        unsetenv("TMPDIR");
        // With an error_code a failed removal is ignored instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }
    // The sales program's call with fixed values; modo chooses where the key comes from.
    void Vendalo(int modo = 1) {
        RegistraAcesso("caixa1", "loja-01", "5.5-R0", "KorvelLojanePedix", d->conn, modo, "T", OpcoesRegistroVendalo());
    }
    // The log is stored in Windows-1252 and converted here so that accented messages match the
    // UTF-8 literals of the tests. No log file reads as an empty text, which makes a later find
    // fail normally.
    std::string LogErro() const {
        return FileExists(ArquivoLogErro()) ? Win1252ToUtf8(ReadFileBytes(ArquivoLogErro())) : std::string();
    }

    std::string pasta;
    std::unique_ptr<DaoTestDatabase> d;
};

TEST_F(RegistroAcesso, WritesOneSignedRow) {
    // This row switches the feature on; without it the "T" passed by Vendalo does not reach the
    // ASSINS column, as the next test shows.
    d->Exec("INSERT INTO KV_FUN (NOMFUN) VALUES ('ASSINS')");
    // The transaction belongs to the caller: the test opens it, records the access inside it and
    // commits it.
    d->conn.StartTransaction();
    Vendalo();
    d->conn.Commit();
    ASSERT_EQ(d->Inteiro("SELECT COUNT(*) FROM KV_UID"), 1);
    const int coduid = d->Inteiro("SELECT CODUID FROM KV_UID");
    EXPECT_EQ(d->Texto("SELECT ASSINA FROM KV_UID"), AssinaturaEsperada(d->conn, coduid));
    // 220 is the VERBAS that DaoTestDatabase writes to KV_IDF by default, and F marks a session
    // that has not ended.
    EXPECT_EQ(d->Texto("SELECT USEROS || '|' || NOMMAQ || '|' || VERBAS || '|' || VERSIS || '|' || NOMSIS || '|' || "
                       "ASSINS || '|' || TERMIN FROM KV_UID"),
              "caixa1|loja-01|220|5.5-R0|KorvelLojanePedix|T|F");
    // Both queries run on the connection that made the record, so pg_backend_pid() answers with
    // the very number that was stored.
    EXPECT_EQ(d->Inteiro("SELECT SESSION_ID FROM KV_UID"), d->Inteiro("SELECT pg_backend_pid()"));
    EXPECT_EQ(SessaoAssinaturaPrograma().empty(), false);
    // no session table in the sales program's form
    EXPECT_EQ(d->Inteiro("SELECT COUNT(*) FROM pg_class WHERE relname = 'tmp_uid'"), 0);
}

TEST_F(RegistroAcesso, WithoutTheAssinsFeatureTheColumnStaysEmpty) {
    Vendalo();
    EXPECT_EQ(d->Inteiro("SELECT COUNT(*) FROM KV_UID WHERE ASSINS IS NULL"), 1);
}

TEST_F(RegistroAcesso, KeyComesFromTheModesSource) {
    // mode 5 asks ProximoCodigo('KV_UID', '001'), which shares SQUID with mode 1
    d->Exec("SELECT setval('squid', 500)");
    // After setval 500 counts as already used, so the next key is 501, and mode 1 then goes on
    // with 502.
    Vendalo(5);
    EXPECT_EQ(d->Inteiro("SELECT MAX(CODUID) FROM KV_UID"), 501);
    Vendalo(1);
    EXPECT_EQ(d->Inteiro("SELECT MAX(CODUID) FROM KV_UID"), 502);
    // The second argument selects the counter: KV_BON with an empty one counts 1, 2, while "002"
    // starts again at 1.
    EXPECT_EQ(ProximoIdUid("KV_BON", "", d->conn, 5), "1");
    EXPECT_EQ(ProximoIdUid("KV_BON", "", d->conn, 5), "2");
    EXPECT_EQ(ProximoIdUid("KV_BON", "002", d->conn, 5), "1");
}

TEST_F(RegistroAcesso, OutdatedSigningRoutinesStopButDeadSessionsAreStillEnded) {
    // The gate compares decimal numbers, so 5,2 asks for more than the default 5,11 that the other
    // tests pass with.
    d->Exec("UPDATE KV_IDF SET VERSEG = '5,2'");
    // The first row stands for a session that is gone, the second for the live one of this
    // connection; the dead one alone may be marked as ended.
    d->Exec("INSERT INTO KV_UID (CODUID, SESSION_ID, TERMIN) VALUES (9001, 2000000001, 'F'), "
            "(9002, pg_backend_pid(), 'F')");
    d->conn.StartTransaction();
    try {
        Vendalo();
        FAIL() << "no error";
    } catch (const EDLLError& e) {
        EXPECT_EQ(e.Message(), "A Guardela.dll está com uma versão inferior a mínima exigida pelo sistema(5,2).");
    }
    // The refusal is not a failed SQL statement, so the transaction is still usable and the commit
    // keeps the TERMIN update made before the error.
    d->conn.Commit();
    EXPECT_EQ(d->Texto("SELECT TERMIN FROM KV_UID WHERE CODUID = 9001"), "T");
    EXPECT_EQ(d->Texto("SELECT TERMIN FROM KV_UID WHERE CODUID = 9002"), "F");
    // Just the two rows inserted above: the refused access added none.
    EXPECT_EQ(d->Inteiro("SELECT COUNT(*) FROM KV_UID"), 2);
    EXPECT_NE(LogErro().find("-RegistraAcesso:-\r\nA Guardela.dll está com uma versão inferior"), std::string::npos);
}

TEST_F(RegistroAcesso, VersionGateMessages) {
    struct Caso {
        const char* compilada;
        const char* verseg;
        const char* erro; // nullptr: accepted
    };
    // The required version is written with a comma and the compiled one with a point, so "5.11" as
    // a requirement fails to convert. A compiled version that is empty or below 2.4 is refused
    // first: 2.3 fails even where 1 would do. Otherwise the two are compared as numbers, so 5,2 is
    // above 5.11, and 7 equals 7.00.
    const Caso casos[] = {
        {"5.11", "5,11", nullptr},
        {"5.11", "5,2", "A Guardela.dll está com uma versão inferior a mínima exigida pelo sistema(5,2)."},
        {"5.11", "", "A versão da Guardela.dll não foi configurada no banco de dados."},
        {"5.11", "5.11", "Except ao Converte versão para numerico."},
        {"5.11", "abc", "Except ao Converte versão para numerico."},
        {"", "5,11", "É necessário atualizar a versão da Guardela.dll para: 5,11!"},
        {"2.3", "1", "É necessário atualizar a versão da Guardela.dll para: 1!"},
        {"2.4", "2,4", nullptr},
        // a two-digit major version is above 2.4 as a number, though "10.0" < "2.4" as text
        {"10.0", "5,2", nullptr},
        {"7.00", "7", nullptr},
        {"7.00", "7,01", "A Guardela.dll está com uma versão inferior a mínima exigida pelo sistema(7,01)."},
    };
    for (const Caso& c : casos) {
        try {
            ConfereVersaoAssinatura(c.compilada, c.verseg);
            // Reached when nothing was thrown, which is right just for the cases without an
            // expected message.
            EXPECT_EQ(c.erro, nullptr) << c.compilada << " / " << c.verseg;
        } catch (const EDLLError& e) {
            // ASSERT leaves the test here, so the comparison below does not receive a null text.
            ASSERT_NE(c.erro, nullptr) << c.compilada << " / " << c.verseg << ": " << e.Message();
            EXPECT_EQ(e.Message(), c.erro);
        }
    }
}

TEST_F(RegistroAcesso, FiscalLibraryKeepsTheKeyInTheSessionTable) {
    d->Exec("INSERT INTO KV_FUN (NOMFUN) VALUES ('ASSINS')");
    RegistraAcesso("u", "m", "5.7-R0", "DllFiscora", d->conn, 1, "T", OpcoesRegistroFiscora());
    // Read while KV_UID holds a single row; after the second call this query would no longer name
    // one key.
    const int coduid = d->Inteiro("SELECT CODUID FROM KV_UID");
    EXPECT_EQ(d->Texto("SELECT CODUID || ASSINS FROM TMP_UID"), std::to_string(coduid) + "T");
    EXPECT_EQ(d->Texto("SELECT ASSINA FROM KV_UID"), AssinaturaEsperada(d->conn, coduid));
    // the dead-session step and the gate ran: Fiscora's 7.00 passes 5,11
    RegistraAcesso("u", "m", "5.7-R0", "DllFiscora", d->conn, 1, "T", OpcoesRegistroFiscora());
    // The second call in the same session finds TMP_UID already there and adds its row to it.
    EXPECT_EQ(d->Inteiro("SELECT COUNT(*) FROM TMP_UID"), 2);
}

TEST_F(RegistroAcesso, ShortFormTakesTheServersKey) {
    d->Exec("INSERT INTO KV_FUN (NOMFUN) VALUES ('ASSINS')");
    d->Exec("UPDATE KV_IDF SET VERSEG = NULL"); // no gate in the short form
    // 41 counts as used, so the server hands out 42 for both tables.
    d->Exec("SELECT setval('squid', 41)");
    RegistraAcessoConexao("5.7-R0", "vendalo", d->conn);
    EXPECT_EQ(d->Inteiro("SELECT CODUID FROM KV_UID"), 42);
    EXPECT_EQ(d->Inteiro("SELECT CODUID FROM TMP_UID"), 42);
    // ASSINS stays null here although the feature is on.
    EXPECT_EQ(d->Inteiro("SELECT COUNT(*) FROM KV_UID WHERE ASSINS IS NULL"), 1);
    EXPECT_EQ(d->Texto("SELECT USEROS FROM KV_UID"), ObtemUsuarioWindows());
    EXPECT_EQ(d->Texto("SELECT NOMMAQ FROM KV_UID"), ObtemNomeComputador());
    EXPECT_EQ(d->Texto("SELECT ASSINA FROM KV_UID"), AssinaturaEsperada(d->conn, 42));
}

TEST_F(RegistroAcesso, FeatureSwitchesAreTrimmedNames) {
    d->Exec("INSERT INTO KV_FUN (NOMFUN) VALUES ('LOTES')");
    EXPECT_TRUE(ExisteFuncaoBanco(d->conn, "LOTES"));
    // The name asked for is trimmed and then compared whole, so LOTE does not match LOTES.
    EXPECT_TRUE(ExisteFuncaoBanco(d->conn, " LOTES "));
    EXPECT_FALSE(ExisteFuncaoBanco(d->conn, "LOTE"));
}

TEST_F(RegistroAcesso, LibraryFormMarksTheSessionRowByFeature) {
    d->Exec("UPDATE KV_IDF SET VERBAS = 231, VERSEG = NULL"); // no gate in this form
    // The result is the VERBAS number of KV_IDF, changed to 231 above.
    EXPECT_EQ(RegistraAcessoDLL("op", "caixa-2", " 1.0.00", 1, d->conn, "FISCORA.DLL"), 231);
    const int primeiro = d->Inteiro("SELECT MAX(CODUID) FROM KV_UID");
    // COALESCE is needed because joining a null with || would make the whole text null.
    EXPECT_EQ(d->Texto("SELECT CODUID || '|' || COALESCE(ASSINS, 'null') FROM TMP_UID"),
              std::to_string(primeiro) + "|null");
    // The version is stored with its leading space, though the signature checked below uses it
    // trimmed.
    EXPECT_EQ(d->Texto("SELECT USEROS || '|' || NOMMAQ || '|' || VERSIS || '|' || NOMSIS || '|' || "
                       "COALESCE(ASSINS, 'null') FROM KV_UID"),
              "op|caixa-2| 1.0.00|FISCORA.DLL|null");
    EXPECT_EQ(d->Texto("SELECT ASSINA FROM KV_UID"), AssinaturaEsperada(d->conn, primeiro));

    d->Exec("INSERT INTO KV_FUN (NOMFUN) VALUES ('ASSINS')");
    RegistraAcessoDLL("op", "caixa-2", " 1.0.00", 1, d->conn, "FISCORA.DLL");
    // Keys grow, so the condition picks the row of the second call, made with the feature on.
    EXPECT_EQ(d->Texto("SELECT ASSINS FROM TMP_UID WHERE CODUID > " + std::to_string(primeiro)), "T");

    // other kinds make no session table: on a fresh session the key has nowhere to go
    TDbConnection outra;
    // Temporary tables belong to one session, so this second connection does not see the TMP_UID
    // made through d->conn.
    d->Conecta(outra);
    EXPECT_THROW(RegistraAcessoDLL("op", "caixa-2", " 1.0.00", 2, outra, "FISCORA.DLL"), EDbError);
}

TEST_F(RegistroAcesso, SigningFailureWritesNothingAndIsLogged) {
    // No such file is created in the folder. The reload is needed because SetUp has already loaded
    // valid keys.
    setenv(TSigningSettings::EnvironmentVariable, (pasta + "/sem-chaves.keys").c_str(), 1);
    TSigningSettings::Reload();
    try {
        Vendalo();
        FAIL() << "no error";
    } catch (const EDLLError&) {
        FAIL() << "not a version error";
    } catch (const Exception& e) {
        EXPECT_TRUE(StartsStr("Erro ao gerar assinatura do registro de acesso [KV_UID]: ", e.Message())) << e.Message();
    }
    // The test opened no transaction and rolled nothing back, so the missing row is the function's
    // own doing.
    EXPECT_EQ(d->Inteiro("SELECT COUNT(*) FROM KV_UID"), 0);
    EXPECT_NE(LogErro().find("-RegistraAcesso:-\r\nErro ao gerar assinatura"), std::string::npos);
}

} // namespace
