/*
 * Exercises the EAD record, an RSA signature written in hexadecimal at the end of a file, through
 * both the file-level functions and TEadSigner. The fixture makes one 1024-bit key pair for the
 * whole suite and gives each test its own folder, so tests share keys but no signed files. A
 * typical test signs a text, takes the result apart by fixed offsets and then verifies it, either
 * with the library or with the openssl command as an independent judge. The signing settings are
 * shared state too, so they are put back before each test.
 */
#include "signing/EAD.h"
#include "signing/EadSigner.h"
#include "signing/SigningSession.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/crypto/Hex.h"
#include "platform/crypto/Md5.h"
#include "platform/testsupport/RunProgram.h"

#include <gtest/gtest.h>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"

#include <sstream>

namespace {

using namespace korvel::test;

// Tests compare only this beginning of the message, with rfind(text, 0) == 0, which is true only
// when the match is at position 0. Whatever detail follows it is left open.
const char* kNaoVerificado = "Não foi possível verificar a assinatura do arquivo:\r\n\r\n";

// One key pair made by the openssl command for the suite, with the private key file in the
// signer's form beside it.
class EadTest : public ::testing::Test {
protected:
    // The order matters: pub.pem is derived from key.pem, and chvasn1.prv is written from that
    // same key.pem. All three files therefore hold one pair, and a record signed with Prv() has to
    // verify with Pub(). The -traditional switch asks for the "BEGIN RSA PRIVATE KEY" form of PEM.
    static void SetUpTestSuite() {
        Keys = std::make_unique<TempFolder>();
        auto r = RunProgram({"openssl", "genrsa", "-traditional", "-out", Keys->File("key.pem"), "1024"});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        r = RunProgram({"openssl", "rsa", "-in", Keys->File("key.pem"), "-pubout", "-out", Keys->File("pub.pem")});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        UseDevelopmentSigningSettings();
        WritePrivateKeyFile(Keys->Path() / "chvasn1.prv", ReadFile(Keys->Path() / "key.pem"));
    }
    // Releases the key folder when the last test of the suite ends instead of leaving it to static
    // destruction at program exit.
    static void TearDownTestSuite() { Keys.reset(); }

    // Runs before each test because one of them loads a settings file of its own; a failure
    // halfway through it must not leave those settings to the next test.
    void SetUp() override { UseDevelopmentSigningSettings(); }

    static std::string Prv() { return Keys->File("chvasn1.prv"); }
    static std::string Pub() { return Keys->File("pub.pem"); }

    // AdicionaRegistroEAD with a right session; returns the signed copy's path.
    std::string Sign(const std::string& content, const std::string& name = "assinado.txt") {
        // A second call in the same test overwrites original.txt and, under the default name, the
        // signed copy as well. Read the signed file before calling again.
        WriteFile(Dir.Path() / "original.txt", content);
        int id = 1234;
        // The file functions report by text: an empty string is success, anything else is the
        // message of the failure.
        std::string result =
            AdicionaRegistroEAD(id, HashConexao(id, 0), Dir.File("original.txt"), Prv(), Dir.File(name));
        EXPECT_EQ(result, "");
        return Dir.File(name);
    }

    // Gives a signer that can only verify, since no private key event is set. The callback
    // captures the key text by value because it runs after this function has returned.
    TEadSigner PublicSigner() {
        TEadSigner signer;
        std::string pub = ReadFile(Pub());
        signer.OnGetChavePublica = [pub](std::string& chave) { chave = pub; };
        return signer;
    }

    // Static, so the slow key generation runs once; Dir below is a plain member and is new for
    // each test, which lets tests reuse the same file names.
    static std::unique_ptr<TempFolder> Keys;
    TempFolder Dir;
};

std::unique_ptr<TempFolder> EadTest::Keys;

// Takes a signed file apart and has the openssl command verify it, so an error made equally in
// signing and in checking would still show up here.
TEST_F(EadTest, RecordVerifiedByOpensslCommand) {
    std::string content = "E01ABCDE 12345|linha\r\nE02 outra linha sem quebra";
    std::string signedPath = Sign(content);
    std::string signedFile = ReadFile(signedPath);
    EXPECT_EQ(ReadFile(Dir.Path() / "original.txt"), content); // the original stays untouched
    // The content does not end in a line break, so 2 bytes of CR LF are added before the record.
    // The record is 259 bytes: the 3 of "EAD" plus 256 hex digits, which are the 128 bytes of a
    // 1024-bit RSA signature.
    ASSERT_EQ(signedFile.size(), content.size() + 2 + 259);
    EXPECT_EQ(signedFile.substr(content.size(), 5), "\r\nEAD");

    std::string hex = signedFile.substr(signedFile.size() - 256);
    EXPECT_EQ(hex, BytesToHex(*HexToBytes(hex))); // upper case
    // The signed bytes are everything before the marker, including the added CR LF. Cutting off
    // those 2 bytes as well would make openssl refuse the signature.
    WriteFile(Dir.Path() / "sem_ead.txt", signedFile.substr(0, signedFile.size() - 259));
    WriteFile(Dir.Path() / "assinatura.bin", *HexToBytes(hex));
    auto r = RunProgram({"openssl", "dgst", "-md5", "-verify", Pub(), "-signature", Dir.File("assinatura.bin"),
                         Dir.File("sem_ead.txt")});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Output, "Verified OK\n");

    EXPECT_EQ(ConfereRegistroEAD(signedPath, Pub()), "");
    std::string changed = signedFile;
    // Index 3 is the 'A' of "E01ABCDE", which becomes 'X'. Picking between two letters makes sure
    // that the byte really changes whatever the content is.
    changed[3] = changed[3] == 'X' ? 'Y' : 'X';
    WriteFile(signedPath, changed);
    EXPECT_EQ(ConfereRegistroEAD(signedPath, Pub()).rfind(kNaoVerificado, 0), 0u);
}

// A CR LF goes before the marker only when the content does not already end in a line break; a
// lone LF counts as one, and empty content still gets the CR LF.
TEST_F(EadTest, LineBreakBeforeTheMarkerAndReplacement) {
    std::string withLf = ReadFile(Sign("linha\n"));
    // Nine characters: "linha" is 5, the LF is 1 and the marker is 3, so nothing was put in
    // between.
    EXPECT_EQ(withLf.substr(0, 9), "linha\nEAD");
    std::string empty = ReadFile(Sign(""));
    EXPECT_EQ(empty.substr(0, 5), "\r\nEAD");

    // Signing a signed file again replaces its record.
    std::string first = Sign("conteudo");
    WriteFile(Dir.Path() / "de_novo.txt", ReadFile(first));
    int id = 9;
    EXPECT_EQ(AdicionaRegistroEAD(id, HashConexao(id, 0), Dir.File("de_novo.txt"), Prv(), Dir.File("duas.txt")), "");
    std::string twice = ReadFile(Dir.Path() / "duas.txt");
    // "conteudo" is 8 bytes and its CR LF makes 10, so the file has 269 bytes. A record added
    // after the old one would give at least 528.
    EXPECT_EQ(twice.size(), std::string("conteudo\r\n").size() + 259);
    EXPECT_EQ(TEadSigner().LeEADArquivo(Dir.File("duas.txt")), twice.substr(10));
    EXPECT_EQ(ConfereRegistroEAD(Dir.File("duas.txt"), Pub()), "");
}

// Verification has to tolerate what editors and transfers do to the end of a file: extra line
// breaks after the record and hex digits in lower case.
TEST_F(EadTest, TrailingLineBreaksAndLowerCaseRecordsVerify) {
    std::string signedFile = ReadFile(Sign("dados\r\n"));
    std::string record = signedFile.substr(7);
    // "dados" and CR LF take 7 bytes and the marker 3, so the first 10 are copied as they are and
    // only the 256 digits are lowered.
    std::string lower = signedFile.substr(0, 10);
    for (char c : signedFile.substr(10))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& variant : {signedFile + "\r\n", signedFile + "\n\r\n\n", lower}) {
        WriteFile(Dir.Path() / "v.txt", variant);
        EXPECT_EQ(ConfereRegistroEAD(Dir.File("v.txt"), Pub()), "");
    }
    WriteFile(Dir.Path() / "v.txt", signedFile + "\r\n");
    // Removal returns the record together with the line breaks after it and cuts the file back to
    // the signed content, whose own CR LF stays. A second removal finds no record and returns an
    // empty text.
    EXPECT_EQ(TEadSigner().RemoveEADArquivo(Dir.File("v.txt")), record + "\r\n");
    EXPECT_EQ(ReadFile(Dir.Path() / "v.txt"), "dados\r\n");
    EXPECT_EQ(TEadSigner().RemoveEADArquivo(Dir.File("v.txt")), "");
}

// Passes the record apart from the data, so only the reading of the record text varies between the
// cases.
TEST_F(EadTest, RecordTextChecks) {
    std::string signedFile = ReadFile(Sign("abc"));
    std::string hex = signedFile.substr(signedFile.size() - 256);
    std::string data = signedFile.substr(0, signedFile.size() - 259);
    TEadSigner signer = PublicSigner();
    struct Case {
        std::string Ead;
        std::string Error; // empty: verifies
    };
    // The marker may be upper case, lower case or absent, and blanks around the digits are
    // accepted. One digit short is a length error, while a bare marker counts as no record at all.
    const Case cases[] = {
        {"EAD" + hex, ""},
        {"ead" + hex, ""},
        {"  " + hex + "  ", ""},
        {hex + "0", ""}, // 257 digits: only the first 256 are read
        {"EAD" + hex.substr(0, 255), "EAD deve conter 256 caracteres"},
        {"EAD", "Registro EAD não informado ou não existe no final do Arquivo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ead);
        // A new stream for each case, so that no case depends on where the previous verification
        // left the read position.
        TStringStream in(data);
        if (c.Error.empty()) {
            EXPECT_TRUE(signer.VerificarEAD(in, c.Ead));
        } else {
            try {
                signer.VerificarEAD(in, c.Ead);
                ADD_FAILURE();
            } catch (const EEadError& e) {
                EXPECT_EQ(e.what(), c.Error);
            }
        }
    }
    WriteFile(Dir.Path() / "sem.txt", "sem registro\r\n");
    EXPECT_EQ(ConfereRegistroEAD(Dir.File("sem.txt"), Pub()),
              "Registro EAD não informado ou não existe no final do Arquivo");
}

// The same file has to give the same answer as a list of lines, as a stream and on disk.
TEST_F(EadTest, StringListsAndMemoryStreams) {
    std::string signedFile = ReadFile(Sign("linha um\r\nlinha dois com acentuação\r\n"));
    TStringList lines;
    lines.LoadFromFile(Dir.File("assinado.txt"));
    // Two content lines and the record make three; index 2, deleted below, is the record.
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_TRUE(PublicSigner().VerificarEAD(lines));
    lines.Delete(2);
    TEadSigner signer;
    signer.OnGetChavePrivada = [](std::string& chave) { chave = ReadFile(Keys->Path() / "key.pem"); };
    // CalcularEAD returns only the digits, so the marker is added for the comparison. Equality
    // holds because this RSA signature has no random part: the same key and the same bytes, line
    // breaks included, give the same digits.
    EXPECT_EQ("EAD" + signer.CalcularEAD(lines), signedFile.substr(signedFile.size() - 259));

    TMemoryStream stream(signedFile + "\r\n");
    EXPECT_EQ(signer.RemoveEAD(stream), signedFile.substr(signedFile.size() - 259) + "\r\n");
    EXPECT_EQ(stream.Bytes(), signedFile.substr(0, signedFile.size() - 259));
    EXPECT_EQ(signer.RemoveEAD(stream), "");
}

// Covers signatures that fail the normal check but whose block, once opened with the public key,
// contains the MD5 of the content. The filler alone must still be refused.
TEST_F(EadTest, RawRsaFallbackFindsTheDigestInTheDecryptedBlock) {
    std::string content = "arquivo de fabricante\r\n";
    std::string md5 = *HexToBytes(Md5Hex(content));
    for (bool withDigest : {true, false}) {
        // Raw RSA without padding needs a block exactly as long as the modulus, 128 bytes here,
        // and a value below it; the leading zero byte guarantees the latter. The digest goes into
        // bytes 40 to 55, away from both ends, so it has to be searched for.
        std::string block(128, '\x11');
        block[0] = '\0';
        if (withDigest)
            block.replace(40, 16, md5);
        WriteFile(Dir.Path() / "bloco.bin", block);
        // The raw private-key operation, as a maker's library would apply it to its own block.
        auto r = RunProgram({"openssl", "pkeyutl", "-decrypt", "-inkey", Keys->File("key.pem"), "-pkeyopt",
                             "rsa_padding_mode:none", "-in", Dir.File("bloco.bin"), "-out", Dir.File("sig.bin")});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        WriteFile(Dir.Path() / "fab.txt", content + "EAD" + BytesToHex(ReadFile(Dir.Path() / "sig.bin")));
        std::string result = ConfereRegistroEAD(Dir.File("fab.txt"), Pub());
        if (withDigest)
            EXPECT_EQ(result, "");
        else
            EXPECT_EQ(result.rfind(kNaoVerificado, 0), 0u) << result;
    }
}

// CalculaRegistroEAD changes its input: it removes the old record from the file and returns the
// new one without writing it. With a wrong session hash it must leave the file alone.
TEST_F(EadTest, CalculaRegistroEADDropsTheOldRecordAndChecksTheSession) {
    std::string signedPath = Sign("linha 1\r\n");
    std::string before = ReadFile(signedPath);
    int id = 77;
    EXPECT_EQ(CalculaRegistroEAD(id, "errado", signedPath, Prv()), "ERRO: Hash de Conexão não Confere!");
    EXPECT_EQ(ReadFile(signedPath), before);

    std::string record = CalculaRegistroEAD(id, HashConexao(id, 0), signedPath, Prv());
    // "linha 1" with CR LF is 9 bytes, so the old record starts at offset 9. The new one equals it
    // because the key and the signed bytes are the same.
    EXPECT_EQ(record, before.substr(9));
    EXPECT_EQ(ReadFile(signedPath), "linha 1\r\n");

    WriteFile(Dir.Path() / "velho.txt", "velho");
    EXPECT_EQ(AdicionaRegistroEAD(id, "errado", signedPath, Prv(), Dir.File("velho.txt")),
              "Hash de Conexão não Confere!");
    EXPECT_EQ(ReadFile(Dir.Path() / "velho.txt"), "velho"); // no file changes without a session

    // Output and input the same file: refused, and the file survives.
    EXPECT_EQ(AdicionaRegistroEAD(id, HashConexao(id, 0), Dir.File("velho.txt"), Prv(), Dir.File("velho.txt")),
              "O arquivo de destino é o próprio arquivo a assinar: " + Dir.File("velho.txt"));
    EXPECT_EQ(ReadFile(Dir.Path() / "velho.txt"), "velho");
}

// Each failure comes back as text, with the prefix "ERRO: " from CalculaRegistroEAD and without
// one from ConfereRegistroEAD.
TEST_F(EadTest, KeyFileFailures) {
    int id = 8;
    std::string hash = HashConexao(id, 0);
    WriteFile(Dir.Path() / "f.txt", "x");
    EXPECT_EQ(CalculaRegistroEAD(id, hash, Dir.File("f.txt"), Dir.File("nada.prv")),
              "ERRO: Arquivo de chave privada não encontrado.");
    EXPECT_EQ(CalculaRegistroEAD(id, hash, Dir.File("f.txt"), ""), "ERRO: Chave privada não informada.");
    WriteFile(Dir.Path() / "plana.prv", ReadFile(Keys->Path() / "key.pem")); // not enciphered
    EXPECT_EQ(CalculaRegistroEAD(id, hash, Dir.File("f.txt"), Dir.File("plana.prv"))
                  .rfind("ERRO: Não foi possível ler a chave privada.", 0),
              0u);
    // f.txt has no record either, yet the answer names the key file: the key is looked at before
    // the record.
    EXPECT_EQ(ConfereRegistroEAD(Dir.File("f.txt"), Dir.File("nada.pub")), "Arquivo de chave publica não encontrado.");
    // A well-formed record of 256 digits, so that the empty key name is the only thing left to
    // complain about.
    WriteFile(Dir.Path() / "r.txt", "x\r\nEAD" + std::string(256, '0'));
    EXPECT_EQ(ConfereRegistroEAD(Dir.File("r.txt"), ""), "Chave publica não informada.");
    EXPECT_EQ(ConfereRegistroEAD(Dir.File("nada.txt"), Pub()), "Arquivo: " + Dir.File("nada.txt") + " não encontrado!");
    EXPECT_EQ(ConfereRegistroEAD("", Pub()), "Nome do arquivo não informado!");
}

TEST_F(EadTest, SignerKeysAndDigests) {
    TEadSigner signer;
    signer.SetBufferSize(100);
    // A request for 100 bytes comes back as 1024; so small a size is not taken as given.
    EXPECT_EQ(signer.BufferSize(), 1024u);
    EXPECT_FALSE(signer.OpenSSL_Version().empty());

    EXPECT_EQ(signer.MD5FromString("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(signer.CalcularHash("abc", TEadDigest::dgstSHA256, TEadOutput::outBase64),
              "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    try {
        signer.CalcularHash("abc", TEadDigest::dgstSHA, TEadOutput::outHexa);
        ADD_FAILURE();
    } catch (const EEadError& e) {
        EXPECT_STREQ(e.what(), "Erro ao carregar Digest: sha");
    }
    try {
        signer.VerificarEAD("x\r\nEAD" + std::string(256, '0'));
        ADD_FAILURE();
    } catch (const EEadError& e) {
        EXPECT_STREQ(e.what(), "Chave RSA Publica não especificada no evento: \"OnGetChavePublica\"");
    }

    std::string pub;
    std::string prv;
    signer.GerarChaves(pub, prv);
    // Hands the private key over with CR LF line ends, as a file saved on Windows would have them,
    // while pub keeps the ends it was generated with.
    signer.OnGetChavePrivada = [&](std::string& chave) { chave = StringReplace(prv, "\n", "\r\n", rfReplaceAll); };
    signer.OnGetChavePublica = [&](std::string& chave) { chave = pub; };
    // Starts at -1, so a callback that is never called cannot pass for one that reached the end.
    std::int64_t lastPosition = -1;
    signer.OnProgress = [&](std::int64_t pos, std::int64_t total) {
        EXPECT_EQ(total, 3000);
        lastPosition = pos;
    };
    std::string data(3000, 'z');
    std::string signature = signer.CalcularAssinatura(data, TEadDigest::dgstMD5, TEadOutput::outBinary);
    EXPECT_EQ(lastPosition, 3000);
    // The callback insists on a total of 3000, and the changed data below has 3001 bytes.
    signer.OnProgress = nullptr;
    EXPECT_TRUE(signer.VerificarAssinatura(data, signature, TEadDigest::dgstMD5));
    EXPECT_FALSE(signer.VerificarAssinatura(data + "!", signature, TEadDigest::dgstMD5));
    EXPECT_EQ(signer.CalcularChavePublica(), pub);

    // eECFc XML and OpenSSH forms give back the same public key.
    EXPECT_TRUE(signer.GerarXMLeECFc("SwHouse", Dir.Path().string()));
    std::string xml = ReadFile(Dir.Path() / "SwHouse.xml");
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>\r\n\r\n<empresa_desenvolvedora>\r\n  <nome>SwHouse</nome>\r\n", 0),
              0u);
    const std::string tail = "  </chave>\r\n</empresa_desenvolvedora>\r\n";
    EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail);
    EXPECT_NE(xml.find("    <expoente_publico>10001</expoente_publico>\r\n"), std::string::npos);
    EXPECT_EQ(signer.ConverteXMLeECFcParaOpenSSL(Dir.File("SwHouse.xml")), pub);
    EXPECT_EQ(signer.ConverterChavePublicaDeOpenSSH(signer.ConverteChavePublicaParaOpenSSH()), pub);

    // From here the event supplies the XML text instead of PEM, and the signature made earlier
    // must still verify with it.
    signer.OnGetChavePublica = [&](std::string& chave) { chave = xml; };
    EXPECT_TRUE(signer.VerificarAssinatura(data, signature, TEadDigest::dgstMD5));
    EXPECT_TRUE(signer.IsXMLeECFc());
    signer.OnGetChavePublica = [&](std::string& chave) {
        // "XYZ" is not hexadecimal, so the modulus cannot be read and the error must name it
        // rather than report a bad signature.
        chave = "<modulo>XYZ</modulo><expoente_publico>10001</expoente_publico>";
    };
    try {
        signer.VerificarAssinatura(data, signature, TEadDigest::dgstMD5);
        ADD_FAILURE();
    } catch (const EEadError& e) {
        EXPECT_STREQ(e.what(), "Erro: Modulo inválido");
    }
}

TEST_F(EadTest, Pkcs12KeysAndDefaultPrivateKeySetting) {
    // The PKCS#12 export below needs a certificate for the key, so a self-signed one is made from
    // the suite's key.
    auto r = RunProgram({"openssl", "req", "-new", "-x509", "-key", Keys->File("key.pem"), "-subj", "/CN=teste",
                         "-days", "1", "-out", Dir.File("cert.pem")});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    r = RunProgram({"openssl", "pkcs12", "-export", "-inkey", Keys->File("key.pem"), "-in", Dir.File("cert.pem"),
                    "-passout", "pass:senha", "-out", Dir.File("k.pfx")});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    TEadSigner signer;
    std::string prv;
    std::string pub;
    signer.LerChavesArquivoPFX(Dir.File("k.pfx"), "senha", prv, pub);
    EXPECT_EQ(pub, ReadFile(Pub()));
    EXPECT_NE(prv.find("BEGIN RSA PRIVATE KEY"), std::string::npos);
    // Returns the message of the EEadError, or an empty text when nothing was thrown; another type
    // of exception would escape and fail the test.
    auto failure = [&](const std::string& bytes, const std::string& password) {
        try {
            signer.LerChavesPFX(bytes, password, prv, pub);
        } catch (const EEadError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Two different messages: a real container opened with the wrong password, and bytes that are
    // no container at all.
    EXPECT_EQ(failure(ReadFile(Dir.Path() / "k.pfx"), "outra"), "Erro ao interpretar PFX");
    EXPECT_EQ(failure("lixo", "senha"), "Erro ao ler PFX");

    // With no key from the event, the signer takes the default private key of the settings.
    std::string settings = ReadFile(std::string(KORVEL_SOURCE_DIR) + "/signing/tests/data/guardela.keys");
    WriteFile(Dir.Path() / "com_padrao.keys", settings + "EAD_CHAVE_PRIVADA_PADRAO=padrao.pem\n");
    // The settings name the key by its bare file name, so it is written into the same folder as
    // the settings file.
    WriteFile(Dir.Path() / "padrao.pem", ReadFile(Keys->Path() / "key.pem"));
    UseSigningSettings(Dir.File("com_padrao.keys"));
    std::string ead = TEadSigner().CalcularEAD("dados");
    EXPECT_TRUE(PublicSigner().VerificarEAD(std::string("dados") + "EAD" + ead));
    // Without the extra setting and without an event there is no key to sign with, so the call has
    // to throw rather than return an empty signature.
    UseDevelopmentSigningSettings();
    EXPECT_THROW(TEadSigner().CalcularEAD("dados"), std::exception);
}

} // namespace
