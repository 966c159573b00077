/*
 * Exercises the session text cipher both directly and through the JSON helpers, so that what
 * SetCript produces can be read back by DescriptografaTextoSessao and by GetCript. Before each
 * test the fixture points the signing settings at the test key file and only then reloads them.
 */
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"
#include "shared/json/KVUTextoSessao.h"
#include "signing/SigningSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace korvel::test {
namespace {

class TextoSessaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
    }
};

TEST_F(TextoSessaoTest, EnciphersAndDeciphersThroughTheJsonHelpers) {
    const std::string senha = "Senha çom acento 123";
    const TJSONValue cifrado = TJSONUtil::SetCript(senha);
    ASSERT_TRUE(cifrado.is_string());
    EXPECT_NE(cifrado.get<std::string>(), senha);
    EXPECT_EQ(DescriptografaTextoSessao(cifrado.get<std::string>()), senha);

    TJSONValue cfg = TJSONValue::object();
    cfg["senha"] = cifrado;
    // The key is stored in lower case, so this lookup holds only if GetCript ignores case; a
    // missing key gives back the default.
    EXPECT_EQ(TJSONUtil::GetCript(&cfg, "SENHA", "def"), senha);
    EXPECT_EQ(TJSONUtil::GetCript(&cfg, "outra", "def"), "def");

    EXPECT_EQ(CriptografaTextoSessao(""), "");
    EXPECT_EQ(DescriptografaTextoSessao(""), "");
}

TEST_F(TextoSessaoTest, AnUndecipherableTextRaisesInsteadOfPassingForPlainText) {
    EXPECT_ANY_THROW(DescriptografaTextoSessao("isto não é cifrado"));
}

} // namespace
} // namespace korvel::test
