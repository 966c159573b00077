/*
 * Signs texts and files and verifies the signatures, comparing the results with the openssl
 * command so that the cipher is not checked only against itself. A signature is the first cipher
 * block of the text's MD5 digest, and the default profile also accepts a salted MD5 form from the
 * database. File signatures reuse the text routines on the content before the first zero byte. The
 * fixture reloads the development settings before each test, so limits or missing files set by one
 * test do not reach the next.
 */
#include "signing/SigningKeys.h"
#include "signing/SigningSession.h"
#include "signing/TextSignature.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/crypto/Hex.h"
#include "platform/crypto/Md5.h"
#include "platform/testsupport/RunProgram.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

class TextSignatureTest : public ::testing::Test {
protected:
    void SetUp() override { UseDevelopmentSigningSettings(); }

    // The signature computed apart from the library: AES-128-ECB by the openssl command, key =
    // MD5 of the default key text, over the first 16 characters of the text's digest text.
    std::string OpensslSignature(const std::string& ansi) {
        // The digest text is 32 hexadecimal digits, exactly the 16-byte key that -K expects for
        // AES-128.
        auto key = Md5Hex(DevelopmentSetting("CHAVE0"));
        // Sixteen characters fill one AES block, which is what lets -nopad work and gives 16 bytes
        // of output, or 32 hexadecimal digits.
        WriteFile(Dir.Path() / "block", Md5Hex(ansi).substr(0, 16));
        auto r = RunProgram({"openssl", "enc", "-aes-128-ecb", "-nopad", "-K", key, "-in", Dir.File("block"), "-out",
                             Dir.File("cipher")});
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        return BytesToHex(ReadFile(Dir.Path() / "cipher"));
    }

    static std::string Lower(std::string s) {
        // The cast to unsigned char is required because tolower is undefined for negative values,
        // which accented bytes can be where char is signed.
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    TempFolder Dir;
};

TEST_F(TextSignatureTest, SignatureIsFirstCipherBlockOfTheDigestText) {
    for (const std::string& text : {std::string(), std::string("KV_ORC0010000123453"), std::string("ação")}) {
        SCOPED_TRACE(text);
        std::string signature = CalculaAssinaturaTexto(text);
        // Text is signed in its Windows-1252 form: "ação" takes six bytes in UTF-8 but four here,
        // and hashing the UTF-8 bytes would give another signature.
        EXPECT_EQ(signature, OpensslSignature(text == "ação" ? std::string("a\xE7\xE3o") : text));
        std::string cipher = CriptografaTexto(Md5Hex(text == "ação" ? std::string("a\xE7\xE3o") : text));
        EXPECT_EQ(cipher.substr(0, 32), signature);
        EXPECT_EQ(cipher.size(), 3u * 32 + 2); // two blocks of digest, one of padding, the zero byte
        EXPECT_EQ(cipher.substr(cipher.size() - 2), "00");
    }
    EXPECT_EQ(CalculaAssinaturaTextoAnsi("a\xE7\xE3o"), CalculaAssinaturaTexto("ação"));
}

TEST_F(TextSignatureTest, DatabaseFormInAnyCaseLibraryFormExactly) {
    std::string text = "KV_UID123JOAO";
    std::string plsql = Md5Hex(text + DevelopmentSetting("SALT_PLSQL"));
    std::string library = CalculaAssinaturaTexto(text);
    struct Case {
        std::string Signature;
        const char* Guardela;
        const char* Vendalo;
    };
    // The database form passes in either letter case, but only under the default profile. The
    // library form passes under both, yet only in capitals. The last row shows that a single
    // trailing space in the text is enough to change the signature.
    const Case cases[] = {
        {plsql, "", "Assinatura não confere."},
        {Lower(plsql), "", "Assinatura não confere."},
        {library, "", ""},
        {Lower(library), "Assinatura não confere.", "Assinatura não confere."},
        {"", "Assinatura não confere.", "Assinatura não confere."},
        {CalculaAssinaturaTexto(text + " "), "Assinatura não confere.", "Assinatura não confere."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Signature);
        EXPECT_EQ(ConfereAssinaturaTexto(text, c.Signature), c.Guardela);
        EXPECT_EQ(ConfereAssinaturaTexto(text, c.Signature, PerfilVendalo()), c.Vendalo);
    }
    EXPECT_TRUE(ConfereAssinaturaPlsql(text, Lower(plsql)));
    EXPECT_FALSE(ConfereAssinaturaPlsql(text + "x", plsql));
}

TEST_F(TextSignatureTest, AssinaturaTextoChecksTheSessionOfTheCompany) {
    int id = 777;
    EXPECT_EQ(AssinaturaTexto(id, HashConexao(id, 3), "texto", "", 3), CalculaAssinaturaTexto("texto"));
    // The hash fits company 3, so asking for company 4 fails even though the id and the text are
    // right.
    EXPECT_EQ(AssinaturaTexto(id, HashConexao(id, 3), "texto", "", 4), "ERRO Hash de Conexão não Confere!");
    EXPECT_EQ(AssinaturaTexto(id, Lower(HashConexao(id, 0)), "texto", "", 0), "ERRO Hash de Conexão não Confere!");
}

TEST_F(TextSignatureTest, AccessRowCheckAddsTableHashAndCompany) {
    int id = 31337;
    std::string row = "31337JOAOPC01";
    // The signed text is "KV_UID", the row, the connection hash and then "2". The hash depends on
    // both id and company, so changing either one below breaks the match with the row untouched.
    std::string signed_ = CalculaAssinaturaTexto("KV_UID" + row + HashConexao(id, 2) + "2");
    EXPECT_EQ(ConfereAssinaturaTextoUid(id, 2, row, signed_), "");
    EXPECT_EQ(ConfereAssinaturaTextoUid(id, 3, row, signed_), "Assinatura não confere.");
    EXPECT_EQ(ConfereAssinaturaTextoUid(id + 1, 2, row, signed_), "Assinatura não confere.");
}

TEST_F(TextSignatureTest, FilesAreSignedUpToTheirFirstZeroByte) {
    int id = 5;
    std::string hash = HashConexao(id, 0);
    // The length of 12 counts five characters, the zero byte and six more; without it the string
    // would end at "antes".
    WriteFile(Dir.Path() / "a.txt", std::string("antes\0depois", 12));
    std::string signature = AssinaturaArquivo(id, hash, Dir.File("a.txt"), "");
    EXPECT_EQ(signature, CalculaAssinaturaTexto("antes"));
    EXPECT_EQ(ConfereAssinaturaArquivo(Dir.File("a.txt"), signature), "");
    // A signature over all 12 bytes must not match, because the check stops reading the content at
    // the zero byte.
    EXPECT_EQ(ConfereAssinaturaArquivo(Dir.File("a.txt"), CalculaAssinaturaTexto(std::string("antes\0depois", 12))),
              "Assinatura não confere.");
    EXPECT_EQ(AssinaturaArquivo(id, "x", Dir.File("a.txt"), ""), "ERRO Hash de Conexão não Confere!");

    std::string missing = Dir.File("nao_existe.txt");
    EXPECT_EQ(AssinaturaArquivo(id, hash, missing, "").rfind("ERRO ", 0), 0u);
    EXPECT_EQ(ConfereAssinaturaArquivo(missing, signature).rfind("Erro: ", 0), 0u);
    EXPECT_EQ(MD5_Arquivo(missing).rfind("Erro: ", 0), 0u);
    // Unlike the signatures, the plain digest covers the whole file, including what follows the
    // zero byte.
    EXPECT_EQ(MD5_Arquivo(Dir.File("a.txt")), Md5Hex(std::string("antes\0depois", 12)));
    // An unreadable file is an error, never a signature of the error text.
    EXPECT_THROW(CalculaAssinaturaArquivo(missing), std::exception);
}

TEST_F(TextSignatureTest, FileChecksTakeTheDatabaseFormAndTheSizeLimitOfTheSettings) {
    // a file's text spread over several read blocks, the zero byte in a later one
    const std::string texto(70000, 'r');
    // The zero byte sits at offset 70000, and "resto" after it must stay out of the signature.
    WriteFile(Dir.Path() / "r.txt", texto + std::string("\0resto", 6));
    const std::string plsql = Md5Hex(texto + DevelopmentSetting("SALT_PLSQL"));
    EXPECT_EQ(ConfereAssinaturaArquivo(Dir.File("r.txt"), Lower(plsql)), "");
    EXPECT_EQ(ConfereAssinaturaArquivo(Dir.File("r.txt"), CalculaAssinaturaTexto(texto)), "");
    EXPECT_EQ(AssinaturaArquivo(2, HashConexao(2, 0), Dir.File("r.txt"), ""), CalculaAssinaturaTexto(texto));

    const std::string settings = Dir.File("limite.keys");
    // The limit is inclusive: with 8, the eight-byte file is still read and the nine-byte one is
    // refused.
    WriteFile(settings, ReadFile(KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys") + "LIMITE_ARQUIVO=8\n");
    UseSigningSettings(settings);
    WriteFile(Dir.Path() / "oito.txt", "12345678");
    WriteFile(Dir.Path() / "nove.txt", "123456789");
    const std::string recusa = "O arquivo " + Dir.File("nove.txt") + " passa do limite de 8 bytes.";
    EXPECT_EQ(MD5_Arquivo(Dir.File("oito.txt")), Md5Hex("12345678"));
    EXPECT_EQ(MD5_Arquivo(Dir.File("nove.txt")), "Erro: " + recusa);
    // The refusal text is the same everywhere, but signing puts "ERRO " before it while digesting
    // and checking use "Erro: ".
    EXPECT_EQ(AssinaturaArquivo(2, HashConexao(2, 0), Dir.File("nove.txt"), ""), "ERRO " + recusa);
    EXPECT_EQ(ConfereAssinaturaArquivo(Dir.File("nove.txt"), plsql), "Erro: " + recusa);

    WriteFile(settings, ReadFile(KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys") + "LIMITE_ARQUIVO=oito\n");
    // The path has not changed, but the settings must be loaded again for the rewritten file to
    // count.
    UseSigningSettings(settings);
    // A limit that is not a number surfaces as an error when a file is read, rather than being
    // ignored.
    EXPECT_NE(MD5_Arquivo(Dir.File("oito.txt")).find("LIMITE_ARQUIVO"), std::string::npos);
}

TEST_F(TextSignatureTest, FailingSettingsNeverPassAsSignatures) {
    TempFolder dir;
    UseSigningSettings(dir.File("nenhum.keys"));
    EXPECT_THROW(CalculaAssinaturaTexto("x"), std::exception);
    // Even a signature that looks like an error text must not match. The calculation throws, while
    // the check and the session form turn the failure into a prefixed message.
    EXPECT_EQ(ConfereAssinaturaTexto("x", "ERRO qualquer").rfind("Erro: ", 0), 0u);
    EXPECT_EQ(AssinaturaTexto(1, "h", "x", "", 0).rfind("ERRO ", 0), 0u);
}

} // namespace
