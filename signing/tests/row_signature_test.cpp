/*
 * Signs database rows by table name, row text and company code, and checks the exact refusal
 * texts. AssinaTab relies on a connection hash, whereas AssinaTabSessao takes as its proof a
 * signed KV_UID row made earlier by AssinaTab or by the database's salted MD5. Results and errors
 * share one return string, so the tests tell them apart by length, by prefix or by the full text.
 */
#include "signing/RowSignature.h"
#include "signing/SigningSession.h"
#include "signing/TextSignature.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/crypto/Md5.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

// Loading the development settings before each test also undoes the settings path that the last
// test leaves pointing at a missing file.
class RowSignatureTest : public ::testing::Test {
protected:
    void SetUp() override { UseDevelopmentSigningSettings(); }
    static constexpr int Id = 4242;
};

TEST_F(RowSignatureTest, SignsTableTextAndCompanyAsAssinaturaTexto) {
    struct Case {
        const char* Tab;
        int Codemp;
    };
    for (const Case& c :
         {Case{"KV_ORC", 3}, Case{"KV_IOR", 9}, Case{"KV_UID", 1}, Case{"KV_CLI", 0}, Case{"TD_ISS", 0}}) {
        SCOPED_TRACE(c.Tab);
        std::string texto = "0010000123|10,50|João";
        // In the first row the signed text is "KV_ORC", then `texto`, then "3", with nothing
        // between the parts.
        std::string expected =
            AssinaturaTexto(Id, HashConexao(Id, c.Codemp), c.Tab + texto + std::to_string(c.Codemp), "", c.Codemp);
        // An error message is not 32 characters long, so this stops two identical errors from
        // passing as two equal signatures.
        EXPECT_EQ(expected.size(), 32u);
        // No file called chave.prv is written here and the signature still comes out; the next
        // test shows that only an empty value is refused.
        EXPECT_EQ(AssinaTab(c.Tab, texto, Id, HashConexao(Id, c.Codemp), "chave.prv", c.Codemp), expected);
    }
}

TEST_F(RowSignatureTest, RefusalsCarryTheTableAndTheReason) {
    std::string h0 = HashConexao(Id, 0);
    std::string h5 = HashConexao(Id, 5);
    struct Case {
        std::string Tab, Texto;
        int ID;
        std::string Hash, Chave;
        int Codemp;
        std::string Expected;
    };
    // Each row spoils one argument and keeps the others valid, so the message can be traced to a
    // single check. The KV_CLI row, for example, passes the hash that fits company 5, which leaves
    // the table as the only reason to refuse. Company codes run from 0 to 9, hence the rows with
    // 10 and -1 on either side.
    const Case cases[] = {
        {"kv_orc", "t", Id, h0, "k", 0, "ERRO [Assinatura da kv_orc]: Parâmetro [pTab] inválido: \"kv_orc\"."},
        {"", "t", Id, h0, "k", 0, "ERRO [Assinatura da ]: Parâmetro [pTab] inválido: \"\"."},
        {"KV_XYZ", "t", Id, h0, "k", 0, "ERRO [Assinatura da KV_XYZ]: Parâmetro [pTab] inválido: \"KV_XYZ\"."},
        {"KV_CLI", "t", Id, h5, "k", 5,
         "ERRO [Assinatura da KV_CLI]: Parceiro sem permissão para assinar a tabela [KV_CLI]."},
        {"KV_ORC", "t", Id, h0, "k", 10, "ERRO [Assinatura da KV_ORC]: Parâmetro [pCodemp] inválido: \"10\"."},
        {"KV_ORC", "t", Id, h0, "k", -1, "ERRO [Assinatura da KV_ORC]: Parâmetro [pCodemp] inválido: \"-1\"."},
        {"KV_ORC", "", Id, h0, "k", 0, "ERRO [Assinatura da KV_ORC]: Parâmetro [pTexto] não informado."},
        {"KV_ORC", "t", 0, h0, "k", 0, "ERRO [Assinatura da KV_ORC]: Parâmetro [pID] não informado."},
        {"KV_ORC", "t", Id, "", "k", 0, "ERRO [Assinatura da KV_ORC]: Parâmetro [pHashConexao] não informado."},
        {"KV_ORC", "t", Id, h0, "", 0, "ERRO [Assinatura da KV_ORC]: Parâmetro [pCaminhoChavePrivada] não informado."},
        // The session check fails in AssinaturaTexto's form, not the bracketed one.
        {"KV_ORC", "t", Id, h5, "k", 0, "ERRO Hash de Conexão não Confere!"},
        {"KV_ORC", "t", Id + 1, h0, "k", 0, "ERRO Hash de Conexão não Confere!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(AssinaTab(c.Tab, c.Texto, c.ID, c.Hash, c.Chave, c.Codemp), c.Expected);
    }
}

TEST_F(RowSignatureTest, SessionRowSignatureIsTheProof) {
    std::string uidTexto = "123|JOAO|PC01";
    std::string uidAssina = AssinaTab("KV_UID", uidTexto, Id, HashConexao(Id, 0), "k", 0);
    // The "0" is the company code, which AssinaTab also appends, so both proofs cover the same row
    // text and differ only in how it is signed.
    std::string plsql = Md5Hex("KV_UID" + uidTexto + "0" + DevelopmentSetting("SALT_PLSQL"));

    // The new signature covers the session row as well as the line, which ties the line to that
    // session. No company code is added.
    std::string expected = CalculaAssinaturaTexto("KV_VEN" + uidTexto + "linha");
    EXPECT_EQ(AssinaTabSessao("KV_VEN", uidTexto, uidAssina, "linha", "k"), expected);
    EXPECT_EQ(AssinaTabSessao("KV_VEN", uidTexto, plsql, "linha", "k"), expected);
    // A well-formed proof that does not match gives an empty string, not an ERRO text, so a caller
    // has to test for both.
    EXPECT_EQ(AssinaTabSessao("KV_VEN", uidTexto, "0123456789ABCDEF0123456789ABCDEF", "linha", "k"), "");
    EXPECT_EQ(AssinaTabSessao("KV_VEN", uidTexto + "x", uidAssina, "linha", "k"), "");

    // The table that serves as proof cannot itself be signed by way of a session.
    EXPECT_EQ(AssinaTabSessao("KV_UID", uidTexto, uidAssina, "linha", "k"),
              "ERRO [Assinatura com sessão da KV_UID]: Tabela inválida [pTab]: \"KV_UID\".");
    // Table names are matched by exact case. The first bracket shows the name in capitals, while
    // the last one repeats it as given.
    EXPECT_EQ(AssinaTabSessao("kv_ven", uidTexto, uidAssina, "linha", "k"),
              "ERRO [Assinatura com sessão da KV_VEN]: Tabela inválida [pTab]: \"kv_ven\".");
    EXPECT_EQ(AssinaTabSessao("KV_VEN", "", uidAssina, "linha", "k"),
              "ERRO [Assinatura com sessão da KV_VEN]: Parâmetro [pUID_Texto] não informado.");
    EXPECT_EQ(AssinaTabSessao("KV_VEN", uidTexto, "", "linha", "k"),
              "ERRO [Assinatura com sessão da KV_VEN]: Parâmetro [pUID_Assina] não informado.");
    EXPECT_EQ(AssinaTabSessao("KV_VEN", uidTexto, uidAssina, "", "k"),
              "ERRO [Assinatura com sessão da KV_VEN]: Parâmetro [pTexto] não informado.");
    EXPECT_EQ(AssinaTabSessao("KV_VEN", uidTexto, uidAssina, "linha", ""),
              "ERRO [Assinatura com sessão da KV_VEN]: Parâmetro [pCaminhoChavePrivada] não informado.");
}

TEST_F(RowSignatureTest, SessionSignatureFailureIsAnErrorNotASignature) {
    // This must come before the settings change, because making the proof needs the development
    // keys.
    std::string uidAssina = AssinaTab("KV_UID", "u", Id, HashConexao(Id, 0), "k", 0);
    TempFolder dir;
    UseSigningSettings(dir.File("nenhum.keys"));
    EXPECT_EQ(
        AssinaTabSessao("KV_VEN", "u", uidAssina, "linha", "k").rfind("ERRO [Assinatura com sessão da KV_VEN]: ", 0),
        0u);
}

} // namespace
