/*
 * Covers what the signatures rest on: choosing a company key by selector and profile, hashing a
 * session id with that key, drawing session ids and locating the settings file. HashConexao
 * appends the key text to the decimal id and takes the MD5, and ConfereHashConexao accepts only
 * that exact text. Expected values are built from the settings file as read by the test support,
 * not by the code under test.
 */
#include "signing/SigningKeys.h"
#include "signing/SigningSession.h"
#include "signing/SigningSettings.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/crypto/Md5.h"
#include "platform/rtl/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

using namespace korvel::test;

// The settings path is an environment variable shared by the whole process, so it is put back
// after each test as well as before.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { UseDevelopmentSigningSettings(); }
    void TearDown() override { UseDevelopmentSigningSettings(); }
};

TEST_F(SessionTest, KeysBySelectorAndProfile) {
    struct Case {
        int Selector;
        const char* GuardelaKey;
        const char* VendaloKey;
    };
    // Selector 9 is where the profiles part: it has its own key in one and falls back to CHAVE0 in
    // the other. Values outside 0 to 9 take CHAVE0 in both.
    const Case cases[] = {
        {0, "CHAVE0", "CHAVE0"}, {1, "CHAVE1", "CHAVE1"},  {8, "CHAVE8", "CHAVE8"},
        {9, "CHAVE9", "CHAVE0"}, {10, "CHAVE0", "CHAVE0"}, {-1, "CHAVE0", "CHAVE0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Selector);
        EXPECT_EQ(ObtemChaveInterna(c.Selector), DevelopmentSetting(c.GuardelaKey));
        EXPECT_EQ(ObtemChaveInterna(c.Selector, PerfilFiscora()), DevelopmentSetting(c.GuardelaKey));
        EXPECT_EQ(ObtemChaveInterna(c.Selector, PerfilVendalo()), DevelopmentSetting(c.VendaloKey));
    }
    EXPECT_EQ(PerfilGuardela().Versao, "7.00");
    EXPECT_EQ(PerfilVendalo().Versao, "5.11");
}

TEST_F(SessionTest, ConnectionHashIsMd5OfIdAndCompanyKey) {
    struct Case {
        int Id;
        int Codemp;
        const char* Key;
    };
    // The sign is part of the hashed text, so id -5 with company 9 hashes "-5" followed by the
    // value of CHAVE9.
    const Case cases[] = {{123456, 0, "CHAVE0"}, {0, 3, "CHAVE3"}, {-5, 9, "CHAVE9"}, {999999998, 10, "CHAVE0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        std::string expected = Md5Hex(std::to_string(c.Id) + DevelopmentSetting(c.Key));
        EXPECT_EQ(HashConexao(c.Id, c.Codemp), expected);
        EXPECT_NO_THROW(ConfereHashConexao(c.Id, expected, c.Codemp));
    }
    EXPECT_EQ(HashConexao(-5, 9).size(), 32u);
    EXPECT_EQ(HashConexao(-5, 9), Md5Hex("-5" + DevelopmentSetting("CHAVE9")));
}

TEST_F(SessionTest, WrongLowerCaseOrOtherCompanyHashIsRefused) {
    std::string hash = HashConexao(42, 1);
    std::string lower = hash;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string changed = hash;
    // Replaces the last of the 32 characters with one that is sure to differ, keeping the length,
    // so only the content can cause the refusal.
    changed[31] = changed[31] == 'A' ? 'B' : 'A';
    for (const std::string& bad : {lower, changed, std::string(), hash.substr(0, 31), hash + "0"}) {
        try {
            ConfereHashConexao(42, bad, 1);
            ADD_FAILURE() << bad;
        } catch (const EHashConexao& e) {
            EXPECT_STREQ(e.what(), "Hash de Conexão não Confere!");
        }
    }
    // The hash itself is correct here; first the company and then the id is not the one it was
    // made for.
    EXPECT_THROW(ConfereHashConexao(42, hash, 2), EHashConexao);
    EXPECT_THROW(ConfereHashConexao(43, hash, 1), EHashConexao);
}

TEST_F(SessionTest, SessionIdsAreSpreadOverTheRange) {
    std::set<int> ids;
    for (int i = 0; i < 2000; ++i) {
        int id = ConectaEmp(i % 10);
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 999999998);
        ids.insert(id);
    }
    // Allows up to nine repeats in 2000 draws, though a billion possible values make even one
    // unlikely. The two checks below want ids in both the lowest and the highest tenth of the
    // range.
    EXPECT_GT(ids.size(), 1990u);
    EXPECT_LT(*ids.begin(), 100000000);
    EXPECT_GT(*ids.rbegin(), 900000000);
}

TEST_F(SessionTest, SettingsFileBesideTheModuleUnlessTheEnvironmentNamesOne) {
    ::unsetenv(TSigningSettings::EnvironmentVariable);
    // The path is worked out on each call, so changing the variable takes effect without a reload,
    // and the file need not exist.
    EXPECT_EQ(TSigningSettings::SettingsPath(), ModuleDirectory() + "guardela.keys");
    ::setenv(TSigningSettings::EnvironmentVariable, "/outro/lugar.keys", 1);
    EXPECT_EQ(TSigningSettings::SettingsPath(), "/outro/lugar.keys");
}

TEST_F(SessionTest, MissingOrBadSettingsAreClearErrors) {
    TempFolder dir;
    UseSigningSettings(dir.File("nenhum.keys"));
    try {
        ObtemChaveInterna(0);
        ADD_FAILURE();
    } catch (const ESigningSettingsError& e) {
        EXPECT_NE(std::string(e.what()).find(dir.File("nenhum.keys")), std::string::npos) << e.what();
    }
    EXPECT_EQ(ConectaEmp(0) >= 0, true); // needs no settings

    WriteFile(dir.Path() / "curto.keys", "# only a short default key\nCHAVE0=abc\n");
    UseSigningSettings(dir.File("curto.keys"));
    // A default key that is present but too short is an error, just like a missing one.
    EXPECT_THROW(ObtemChaveInterna(0), ESigningSettingsError);
    try {
        ObtemChaveInterna(4);
        ADD_FAILURE();
    } catch (const ESigningSettingsError& e) {
        // The file has no CHAVE4 line, and the message must name that key so that the gap can be
        // found.
        EXPECT_NE(std::string(e.what()).find("CHAVE4"), std::string::npos) << e.what();
    }
    EXPECT_THROW(SaltPlsql(), ESigningSettingsError);
}

} // namespace
