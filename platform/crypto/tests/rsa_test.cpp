#include "platform/crypto/Hex.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/OpenSsh.h"
#include "platform/crypto/Rsa.h"
#include "platform/testsupport/RunProgram.h"

#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using korvel::test::RunProgram;

// One key pair made by the openssl command, shared by the suite.
class RsaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = fs::temp_directory_path() / ("rsa_test_" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        auto r = RunProgram({"openssl", "genrsa", "-out", (Dir / "key.pem").string(), "1024"});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        r = RunProgram(
            {"openssl", "rsa", "-in", (Dir / "key.pem").string(), "-pubout", "-out", (Dir / "pub.pem").string()});
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
    }
    static void TearDownTestSuite() { fs::remove_all(Dir); }

    static fs::path Dir;
};

fs::path RsaTest::Dir;

TEST_F(RsaTest, SignatureVerifiedByOpensslAndBack) {
    std::string data = "linha 1\r\nlinha 2\r\n";
    WriteFileBytes(Dir / "data", data);
    TRsaKey key = TRsaKey::FromPrivatePem(ReadFileBytes(Dir / "key.pem"));
    ASSERT_TRUE(key.HasPrivate());
    EXPECT_EQ(key.Size(), 128u);

    TRsaSigner signer(key);
    signer.Update(data.data(), 5);
    signer.Update(data.data() + 5, data.size() - 5);
    std::string signature = signer.Sign();
    ASSERT_EQ(signature.size(), 128u);
    WriteFileBytes(Dir / "sig", signature);
    auto r = RunProgram({"openssl", "dgst", "-md5", "-verify", (Dir / "pub.pem").string(), "-signature",
                         (Dir / "sig").string(), (Dir / "data").string()});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_NE(r.Output.find("Verified OK"), std::string::npos) << r.Output;

    r = RunProgram({"openssl", "dgst", "-md5", "-sign", (Dir / "key.pem").string(), "-out", (Dir / "sig2").string(),
                    (Dir / "data").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    TRsaKey pub = TRsaKey::FromPublicPem(ReadFileBytes(Dir / "pub.pem"));
    EXPECT_FALSE(pub.HasPrivate());
    TRsaVerifier verifier(pub);
    verifier.Update(data.data(), data.size());
    EXPECT_TRUE(verifier.Verify(ReadFileBytes(Dir / "sig2")));

    TRsaVerifier other(pub);
    other.Update("x", 1);
    EXPECT_FALSE(other.Verify(signature));
}

TEST_F(RsaTest, RawPublicDecryptShowsThePaddedDigest) {
    TRsaKey key = TRsaKey::FromPrivatePem(ReadFileBytes(Dir / "key.pem"));
    TRsaSigner signer(key);
    signer.Update("abc", 3);
    std::string raw = RsaPublicDecryptRaw(TRsaKey::FromPublicPem(key.PublicPem()), signer.Sign());
    ASSERT_EQ(raw.size(), 128u);
    EXPECT_EQ(raw.substr(0, 2), std::string("\x00\x01", 2));
    EXPECT_EQ(BytesToHex(raw.substr(112)), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_THROW(RsaPublicDecryptRaw(key, std::string(127, 'x')), ECryptoError);
}

TEST_F(RsaTest, ModulusAndExponentAsOpensslShowsThem) {
    TRsaKey pub = TRsaKey::FromPublicPem(ReadFileBytes(Dir / "pub.pem"));
    auto r = RunProgram({"openssl", "rsa", "-pubin", "-in", (Dir / "pub.pem").string(), "-noout", "-modulus"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ("Modulus=" + NumberToHex(pub.Modulus()) + "\n", r.Output);
    EXPECT_EQ(NumberToHex(pub.Exponent()), "10001");
    EXPECT_EQ(NumberToHex(std::string("\x00\x00\x0A\xBC", 4)), "ABC");
    EXPECT_EQ(NumberToHex(""), "0");

    TRsaKey rebuilt = TRsaKey::FromModulusExponent(pub.Modulus(), pub.Exponent());
    EXPECT_EQ(rebuilt.PublicPem(), pub.PublicPem());
}

TEST_F(RsaTest, OpenSshLineMatchesSshKeygen) {
    TRsaKey pub = TRsaKey::FromPublicPem(ReadFileBytes(Dir / "pub.pem"));
    fs::path keyCopy = Dir / "ssh_key";
    fs::copy_file(Dir / "key.pem", keyCopy, fs::copy_options::overwrite_existing);
    fs::permissions(keyCopy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    auto r = RunProgram({"ssh-keygen", "-y", "-f", keyCopy.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::string line = RsaPublicKeyToOpenSsh(pub);
    EXPECT_EQ(r.Output.substr(0, line.size()), line);
    EXPECT_EQ(RsaPublicKeyFromOpenSsh(line + " comentario").PublicPem(), pub.PublicPem());
    EXPECT_THROW(RsaPublicKeyFromOpenSsh("ssh-rsa AAAAB3NzaC1kc3M="), ECryptoError); // "ssh-dss"
    EXPECT_THROW(RsaPublicKeyFromOpenSsh("ssh-rsa ***"), ECryptoError);
}

TEST_F(RsaTest, Pkcs12OpensOnlyWithItsPassword) {
    auto r = RunProgram({"openssl", "req", "-new", "-x509", "-key", (Dir / "key.pem").string(), "-subj", "/CN=teste",
                         "-days", "1", "-out", (Dir / "cert.pem").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    r = RunProgram({"openssl", "pkcs12", "-export", "-inkey", (Dir / "key.pem").string(), "-in",
                    (Dir / "cert.pem").string(), "-passout", "pass:segredo", "-out", (Dir / "key.pfx").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::string pfx = ReadFileBytes(Dir / "key.pfx");

    TRsaKey key = TRsaKey::FromPkcs12(pfx, "segredo");
    EXPECT_TRUE(key.HasPrivate());
    EXPECT_EQ(key.PrivatePem(), TRsaKey::FromPrivatePem(ReadFileBytes(Dir / "key.pem")).PrivatePem());
    EXPECT_NE(key.PrivatePem().find("-----BEGIN RSA PRIVATE KEY-----"), std::string::npos);
    EXPECT_THROW(TRsaKey::FromPkcs12(pfx, "errada"), EPkcs12OpenError);
    EXPECT_THROW(TRsaKey::FromPkcs12("isto não é pfx", "segredo"), EPkcs12ReadError);
}

TEST(RsaKeyTest, GeneratedKeyAndBadTexts) {
    TRsaKey key = TRsaKey::Generate(1024, 65537);
    EXPECT_EQ(key.Size(), 128u);
    EXPECT_EQ(NumberToHex(key.Exponent()), "10001");
    TRsaKey back = TRsaKey::FromPrivatePem(key.PrivatePem());
    EXPECT_EQ(back.PublicPem(), key.PublicPem());
    EXPECT_NE(key.PublicPem().find("-----BEGIN PUBLIC KEY-----"), std::string::npos);

    EXPECT_THROW(TRsaKey::FromPrivatePem("lixo"), ECryptoError);
    EXPECT_THROW(TRsaKey::FromPublicPem("lixo"), ECryptoError);
    EXPECT_THROW(TRsaKey::FromPrivatePem(key.PublicPem()), ECryptoError);
    EXPECT_THROW(TRsaKey::FromModulusExponent("", "\x01"), ECryptoError);
}

} // namespace
