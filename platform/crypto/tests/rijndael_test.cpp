#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/Rijndael.h"
#include "platform/testsupport/RunProgram.h"

#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class RijndaelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = fs::temp_directory_path() / ("rijndael_test_" + std::to_string(::getpid()));
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    static std::string Sample(std::size_t size) {
        std::string s(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
        return s;
    }

    fs::path Dir;
};

TEST_F(RijndaelTest, BlockMatchesFips197Vector) {
    TRijndaelKey key;
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<std::uint8_t>(i);
    auto plain = *HexToBytes("00112233445566778899AABBCCDDEEFF");
    TRijndaelEcb aes(key);
    std::uint8_t out[16];
    aes.EncryptBlock(reinterpret_cast<const std::uint8_t*>(plain.data()), out);
    EXPECT_EQ(BytesToHex(out, 16), "69C4E0D86A7B0430D8CDB78070B4C55A");
    std::uint8_t back[16];
    aes.DecryptBlock(out, back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 16), plain);
}

TEST_F(RijndaelTest, PassphraseKeyIsMd5OfItsBytes) {
    auto key = RijndaelKeyFromPassphrase("abc");
    EXPECT_EQ(BytesToHex(key.data(), key.size()), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(RijndaelTest, AllFormsRoundTripAcrossBlockBoundaries) {
    TRijndaelEcb aes("chave de teste");
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 32u, 32767u, 32768u, 32769u, 100000u}) {
        SCOPED_TRACE(size);
        std::string plain = Sample(size);

        std::string cipher = aes.EncryptBytes(plain);
        EXPECT_EQ(cipher.size(), (size / 16 + 1) * 16);
        EXPECT_EQ(aes.DecryptBytes(cipher), plain);

        std::istringstream in(plain);
        std::ostringstream out;
        aes.EncryptStream(in, out);
        EXPECT_EQ(out.str(), cipher);
        std::istringstream cin(cipher);
        std::ostringstream back;
        aes.DecryptStream(cin, back);
        EXPECT_EQ(back.str(), plain);

        WriteFileBytes(Dir / "plain", plain);
        aes.EncryptFile((Dir / "plain").string(), (Dir / "cipher").string());
        EXPECT_EQ(ReadFileBytes(Dir / "cipher"), cipher);
        aes.DecryptFile((Dir / "cipher").string(), (Dir / "back").string());
        EXPECT_EQ(ReadFileBytes(Dir / "back"), plain);

        EXPECT_EQ(aes.DecryptString(aes.EncryptString(plain)), plain);
    }
}

TEST_F(RijndaelTest, FileFormReadByOpensslCommand) {
    std::string passphrase = "outra chave";
    auto key = RijndaelKeyFromPassphrase(passphrase);
    std::string plain = Sample(1000);
    WriteFileBytes(Dir / "plain", plain);
    TRijndaelEcb aes(passphrase);
    aes.EncryptFile((Dir / "plain").string(), (Dir / "cipher").string());
    auto r = korvel::test::RunProgram({"openssl", "enc", "-d", "-aes-128-ecb", "-K", BytesToHex(key.data(), key.size()),
                                       "-in", (Dir / "cipher").string(), "-out", (Dir / "openssl").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(ReadFileBytes(Dir / "openssl"), plain);
}

TEST_F(RijndaelTest, DamagedCipherTextIsRefused) {
    TRijndaelEcb aes("k");
    std::string cipher = aes.EncryptBytes("texto");
    EXPECT_THROW(aes.DecryptBytes(""), ECryptoError);
    EXPECT_THROW(aes.DecryptBytes(cipher.substr(0, 15)), ECryptoError);
    EXPECT_THROW(TRijndaelEcb("outra").DecryptBytes(cipher + cipher), ECryptoError);
    std::istringstream in(cipher + cipher.substr(0, 4));
    std::ostringstream out;
    EXPECT_THROW(aes.DecryptStream(in, out), ECryptoError);
    EXPECT_THROW(aes.DecryptString("não é base64"), ECryptoError);
}

} // namespace
