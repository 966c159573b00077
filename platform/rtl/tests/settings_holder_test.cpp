/*
 * Checks a holder that loads its settings on first use, shares the result between callers and
 * loads anew after Reload.
 */
#include "platform/rtl/SettingsHolder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct TValores {
    explicit TValores(std::string pArquivo) : Arquivo(std::move(pArquivo)) {
        if (Arquivo.empty())
            throw std::runtime_error("arquivo ausente");
    }
    std::string Arquivo;
};

} // namespace

TEST(SettingsHolder, LoadsOnceKeepsWhatCallersHoldAndRetriesAFailure) {
    TSettingsHolder<TValores> holder;
    std::string arquivo;
    int leituras = 0;
    auto caminho = [&] {
        ++leituras;
        return arquivo;
    };
    EXPECT_THROW(holder.Current(caminho), std::runtime_error);
    arquivo = "a.ini";
    const auto primeira = holder.Current(caminho);
    EXPECT_EQ(holder.Current(caminho), primeira);
    // One failed and one good load; the failure was not kept, and the repeated call never asked
    // for the path.
    EXPECT_EQ(leituras, 2);
    arquivo = "b.ini";
    holder.Reload();
    const auto segunda = holder.Current(caminho);
    EXPECT_EQ(segunda->Arquivo, "b.ini");
    // Reload must not alter or free an object a caller still holds.
    EXPECT_EQ(primeira->Arquivo, "a.ini");
}
