// Drives libfiscora.so as the checkout program does: dlopen, exports by name, 8-bit texts, results
// that the caller never frees.

#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/SharedLibrary.h"
#include "signing/TextSignature.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace korvel::test;

using TestaConexaoFn = const char*(const char*, const char*, const char*, const char*, const char*, const char*);
using VersaoFn = void(char*);
using TextoFn = const char*();

// The answer when no cause is given. The tests compare it for equality, so an answer that went on
// with a detail would not pass.
const std::string Curta = "Erro ao conectar-se com o banco de dados.";

// The signature of a KV_UID row, rebuilt from its stored columns with the signing routines.
std::string AssinaturaEsperada(TDbConnection& conn, int coduid) {
    TDbQuery q(&conn);
    q.SQL().Add("SELECT * FROM KV_UID WHERE CODUID = :CODUID");
    q.ParamByName("CODUID").SetAsInteger(coduid);
    q.Open();
    // The signed text is the columns in this order with no separator. USEROS, NOMMAQ, VERSIS and
    // NOMSIS are trimmed and upper-cased first, while CODUID, VERBAS and SESSION_ID go in as
    // stored; a change of order or case gives another signature.
    const std::string texto = q.FieldByName("CODUID").AsString() + UpperCase(Trim(q.FieldByName("USEROS").AsString())) +
                              FormatDateTime("dd/mm/yyyy hh:nn:ss", q.FieldByName("DATOPE").AsDateTime()) +
                              UpperCase(Trim(q.FieldByName("NOMMAQ").AsString())) + q.FieldByName("VERBAS").AsString() +
                              UpperCase(Trim(q.FieldByName("VERSIS").AsString())) +
                              UpperCase(Trim(q.FieldByName("NOMSIS").AsString())) +
                              q.FieldByName("SESSION_ID").AsString();
    // The table name goes in front and a "0" behind. The signature is taken over bytes, so the
    // text is turned to Windows-1252 first: an accented letter has two bytes in UTF-8 and one
    // there.
    return CalculaAssinaturaTextoAnsi(Utf8ToWin1252("KV_UID" + texto + "0"));
}

// Files in a folder, and sockets the process holds.
int Entradas(const std::filesystem::path& pasta) {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(pasta), {}));
}

int Sockets() {
    int n = 0;
    // stat follows the link in /proc/self/fd to what the descriptor refers to, so a socket shows
    // as one. The descriptor opened by this very loop is a directory and doesn't count; one that
    // is gone by then fails stat and is passed over.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            ++n;
    }
    return n;
}

// Each test loads the library afresh, after the environment is set, and keeps plain pointers to
// three exports, valid only while Lib is loaded. The database is made on the first call to D(), so
// the tests of symbols and version run without one.
class FiscoraExports : public ::testing::Test {
protected:
    void SetUp() override {
        // the library reads the signing settings and the temporary folder from the environment
        UseDevelopmentSigningSettings();
        ::setenv("TMPDIR", Tmp.Path().c_str(), 1);
        Lib = std::make_unique<SharedLibrary>("fiscora");
        Testa = Lib->Get<TestaConexaoFn>("TestaConexao");
        Versao = Lib->Get<VersaoFn>("Versao");
        GetVersao = Lib->Get<TextoFn>("getVersaoDll");
    }
    void TearDown() override {
        Lib.reset();
        ::unsetenv("TMPDIR");
    }
    // The answer comes back in UTF-8 so that it can be compared with the literals here. registra
    // "T" asks for the KV_UID row and "F" leaves it out.
    std::string TestaPG(const std::string& usuario, const char* registra, const char* tipo = "PG") {
        return Win1252ToUtf8(
            Testa(D().Servidor().c_str(), D().Nome().c_str(), tipo, usuario.c_str(), "Teste12", registra));
    }
    FiscoraTestDatabase& D() {
        if (!Db)
            Db = std::make_unique<FiscoraTestDatabase>();
        return *Db;
    }

    TempFolder Tmp;
    std::unique_ptr<FiscoraTestDatabase> Db;
    std::unique_ptr<SharedLibrary> Lib;
    TestaConexaoFn* Testa = nullptr;
    VersaoFn* Versao = nullptr;
    TextoFn* GetVersao = nullptr;
};

TEST_F(FiscoraExports, OnlyCExportsAreVisible) {
    auto r = RunProgram({"nm", "-D", "--defined-only", Lib->Path()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::set<std::string> nomes;
    std::istringstream linhas(r.Output);
    std::string linha;
    while (std::getline(linhas, linha)) {
        // An nm line is address, type and name: "00000000000112f0 T Versao" gives "Versao". With
        // no space in the line, npos + 1 wraps to 0 and the whole line is the name.
        const std::string nome = linha.substr(linha.find_last_of(' ') + 1);
        // Mangled C++ names start with _Z. rfind from position 0 can match at the start and
        // nowhere else, so the result is 0 just for that prefix.
        EXPECT_NE(nome.rfind("_Z", 0), 0u) << "C++ symbol exported: " << nome;
        nomes.insert(nome);
    }
    for (const char* e : {"TestaConexao",
                          "Versao",
                          "getVersaoDll",
                          "ConsultarNoBanco",
                          "ExecutarNoBanco",
                          "ConsultarNoBancoAssinc",
                          "ImprimeDAV",
                          "MesclarOrc",
                          "GeraProximoNumeroSequencial",
                          "AberturaCaixaOnline",
                          "FechamentoCaixaOnline",
                          "ConsultarPerfilEstado",
                          "GeraTXT_TabIndiceTecnicoProducao",
                          "GeraTXT_VendasPeriodoSintegraBD",
                          "GeraTXT_RegistrosFiscora",
                          "GeraTXT_VendasIdentificadas",
                          "GeraArquivoRequisicaoExterna",
                          "GeraTXT_DAV_Emitidos",
                          "GeraTXT_IDENT_Fiscora",
                          "GeraTXT_Parametros_Configuracao",
                          "GeraXML_BlocoX_ReducaoZ",
                          "GeraXML_BlocoX_Estoque",
                          "GeraTXT_VendasPeriodoSpedFiscalBD",
                          "GeraTXT_VendasPeriodoSpedFiscalXML",
                          "GeraTXT_LFD"})
        EXPECT_EQ(nomes.count(e), 1u) << e;
}

TEST_F(FiscoraExports, RegisteredConnectionTestWritesOneSignedRow) {
    EXPECT_EQ(TestaPG(D().Papel(), "T"), "");
    ASSERT_EQ(D().Inteiro("SELECT COUNT(*) FROM KV_UID"), 1);
    const int coduid = D().Inteiro("SELECT CODUID FROM KV_UID");
    EXPECT_EQ(D().Texto("SELECT NOMSIS FROM KV_UID"), "FISCORA.DLL");
    EXPECT_EQ(D().Texto("SELECT VERSIS FROM KV_UID"), GetVersao());
    EXPECT_EQ(D().Inteiro("SELECT COUNT(*) FROM KV_UID WHERE SESSION_ID IS NOT NULL AND ASSINS IS NULL"), 1);
    EXPECT_EQ(D().Texto("SELECT ASSINA FROM KV_UID"), AssinaturaEsperada(D().conn, coduid));

    EXPECT_EQ(TestaPG(D().Papel(), "F"), "");
    EXPECT_EQ(D().Inteiro("SELECT COUNT(*) FROM KV_UID"), 1);

    // the user name is upper-cased: typed in lower case it passes, a lower-case-only role fails
    EXPECT_EQ(TestaPG(LowerCase(D().Papel()), "T"), "");
    EXPECT_EQ(D().Inteiro("SELECT COUNT(*) FROM KV_UID"), 2);
    const std::string minusculo = LowerCase(D().Papel()) + "_min";
    D().CriaPapel(minusculo);
    EXPECT_EQ(TestaPG(minusculo, "F"), Curta);
    EXPECT_EQ(D().SessoesDoPapel(D().Papel()), 0);
    // nothing is logged at the library's threshold
    EXPECT_EQ(Entradas(Tmp.Path()), 0);
}

TEST_F(FiscoraExports, KindTextsAndMissingArguments) {
    // Five texts, the unknown "xyz" among them, reach the same PostgreSQL test database. "ORA" and
    // "Oracle" below do not, and their answers differ: the first adds the cause, the second gives
    // the short text.
    for (const char* tipo : {"PG", "PostgreSQL", "ODBC", "OraClient", "xyz"})
        EXPECT_EQ(TestaPG(D().Papel(), "F", tipo), "") << tipo;
    EXPECT_EQ(TestaPG(D().Papel(), "F", "ORA"),
              "Erro ao conectar-se com o banco de dados: \r\nERRO [Arquivo Conecta] Conectando a base de dados: "
              "\r\nA conexão não informa o driver ODBC: preencha a chave odbc_driver (o nome do driver registrado no "
              "odbcinst.ini) ou a chave dsn (uma fonte de dados do odbc.ini) nas configurações de conexão.");
    EXPECT_EQ(TestaPG(D().Papel(), "F", "Oracle"), Curta);

    EXPECT_EQ(Win1252ToUtf8(Testa(nullptr, nullptr, "ORA", nullptr, nullptr, nullptr)),
              "Erro ao conectar-se com o banco de dados: \r\nServidor não informado.\r\nUsuário não "
              "informado.\r\nSenha não informada.");
    EXPECT_EQ(Testa(nullptr, nullptr, "Oracle", nullptr, nullptr, nullptr), Curta);
    EXPECT_EQ(TestaPG("NINGUEM_FISCORA", "F"), Curta);
}

TEST_F(FiscoraExports, FailingProbeAnswersTheServersMessageAndCloses) {
    // The unregistered form probes KV_CFG, so dropping it makes the query fail after the
    // connection is up. The session count below then shows that the error path closes the
    // connection too.
    D().Exec("DROP TABLE KV_CFG CASCADE");
    EXPECT_EQ(TestaPG(D().Papel(), "F"), "Erro ao executar comando sql:\r\nrelation \"kv_cfg\" does not exist");
    EXPECT_EQ(D().SessoesDoPapel(D().Papel()), 0);
    // the registered form probes KV_IDF, which is there
    EXPECT_EQ(TestaPG(D().Papel(), "T"), "");
}

TEST_F(FiscoraExports, VersionAndResultBlocks) {
    char buffer[24];
    // Filled so that a missing terminator would show as trailing x's. " 1.0.00" takes 8 of the 24
    // bytes, the leading space and the final zero included.
    std::memset(buffer, 'x', sizeof buffer);
    Versao(buffer);
    EXPECT_STREQ(buffer, GetVersao());
    EXPECT_STREQ(buffer, " 1.0.00");

    std::vector<std::pair<const char*, std::string>> resultados;
    for (int i = 0; i < 1000; ++i) {
        const char* r = i % 2 ? GetVersao() : Testa(nullptr, nullptr, "Oracle", nullptr, nullptr, nullptr);
        // The pointer is kept beside a copy of its text made at once, so a later overwrite of the
        // block shows as a difference. Even rounds give the connection error, odd ones the
        // version.
        resultados.emplace_back(r, r);
    }
    // A hundred more results after the last one kept; they would fall on the kept blocks if the
    // library reused them in turn.
    for (int i = 0; i < 100; ++i)
        GetVersao();
    std::set<const char*> blocos;
    for (const auto& [r, texto] : resultados) {
        EXPECT_EQ(r, texto);
        blocos.insert(r);
    }
    EXPECT_EQ(blocos.size(), resultados.size());
}

// A plain TEST, since the fixture loads the library before a test body could count the sockets.
TEST(FiscoraCarga, LoadingOpensNoConnectionAndWritesNoLog) {
    TempFolder tmp;
    ::setenv("TMPDIR", tmp.Path().c_str(), 1);
    const int antes = Sockets();
    {
        SharedLibrary lib("fiscora");
        EXPECT_EQ(Sockets(), antes);
    }
    EXPECT_EQ(Entradas(tmp.Path()), 0);
    ::unsetenv("TMPDIR");
}

} // namespace
