#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

struct Md5Case {
    std::string Text;
    const char* Hex;
};

// RFC 1321's test suite, and lengths around the padding boundaries (55 fits one block, 56 needs two).
const Md5Case kCases[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
    {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65"},
    {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218"},
    {std::string(63, 'a'), "B06521F39153D618550606BE297466D5"},
    {std::string(64, 'a'), "014842D480B571495A4A0363793F7367"},
    {std::string(1000, 'a'), "CABE45DCC9AE5B66BA86600CCA6B8BA8"},
    // "ação" in Windows-1252: one byte per letter.
    {"a\xE7\xE3o", "AE4A7803202641A834921DAD2D15BB2C"},
};

TEST(Md5Test, KnownDigestsOneShotAndStreamed) {
    TMd5 md5;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text.size());
        EXPECT_EQ(Md5Hex(c.Text), c.Hex);
        // Uneven pieces cross the 64-byte block boundaries at odd places.
        for (std::size_t pos = 0, step = 1; pos < c.Text.size(); pos += step, step = step * 2 + 1)
            md5.Update(std::string_view(c.Text).substr(pos, step));
        EXPECT_EQ(Md5ToHex(md5.Final()), c.Hex);
    }
}

TEST(Md5Test, FinalResetsForTheNextMessage) {
    TMd5 md5;
    md5.Update("garbage");
    md5.Reset();
    md5.Update("abc");
    EXPECT_EQ(Md5ToHex(md5.Final()), "900150983CD24FB0D6963F7D28E17F72");
    md5.Update("a");
    EXPECT_EQ(Md5ToHex(md5.Final()), "0CC175B9C0F1B6A831C399E269772661");
}

TEST(Md5Test, FileDigestedInBlocks) {
    auto path = std::filesystem::temp_directory_path() / ("md5_test_" + std::to_string(::getpid()));
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(1000, 'a');
    }
    for (std::size_t block : {1u, 7u, 64u, 999u, 1000u, 32768u})
        EXPECT_EQ(Md5ToHex(Md5OfFile(path.string(), 1000, block)), "CABE45DCC9AE5B66BA86600CCA6B8BA8") << block;
    EXPECT_THROW(Md5OfFile(path.string(), 999), ECryptoError);
    std::filesystem::remove(path);
    for (const char* refused : {"/dev/zero", "/tmp", ""})
        EXPECT_THROW(Md5OfFile(refused, 1u << 30), ECryptoError) << refused;
    EXPECT_THROW(Md5OfFile(path.string(), 1000), ECryptoError);
}

} // namespace
