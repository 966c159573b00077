/*
 * Checks that the default-printer test answers false, rather than failing, when no printer can be
 * reached. The result depends on environment variables, so each test gets altered ones and the
 * previous values return afterwards.
 */
#include "sales/foundation/ImpressoraPadrao.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The print system reached through a server that is not there, and no user printer settings.
class SemImpressora : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char modelo[] = "/tmp/semimpXXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
        for (const char* v : {"CUPS_SERVER", "PRINTER", "LPDEST", "HOME"})
            if (const char* a = std::getenv(v))
                antes.emplace_back(v, a);
        // Nothing listens at this path in the new, empty folder, so connecting fails.
        setenv("CUPS_SERVER", (pasta + "/cups.sock").c_str(), 1);
        setenv("HOME", pasta.c_str(), 1);
        unsetenv("PRINTER");
        unsetenv("LPDEST");
    }
    void TearDown() override {
        // All are unset first, so a variable that was absent before the test is absent again; only
        // the recorded ones return.
        for (const char* v : {"CUPS_SERVER", "PRINTER", "LPDEST", "HOME"})
            unsetenv(v);
        for (const auto& [v, a] : antes)
            setenv(v.c_str(), a.c_str(), 1);
        std::filesystem::remove_all(pasta);
    }
    std::string pasta;
    std::vector<std::pair<std::string, std::string>> antes;
};

TEST_F(SemImpressora, NoDefaultPrinterOrOneThatCannotBeOpenedGivesFalse) {
    EXPECT_FALSE(ExisteImpressoraPadrao());
    setenv("PRINTER", "Balcao", 1); // named, but its server cannot be reached
    EXPECT_FALSE(ExisteImpressoraPadrao());
}

} // namespace
