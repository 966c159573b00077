/*
 * Checks the shared version values of the system and the texts derived from a program's identity.
 * The first test changes the process-wide instance and restores it at its end, so that later
 * readers in the same process find the build's values again.
 */
#include "shared/system/KVUIdentidadePrograma.h"
#include "shared/system/KVUSobreLojane.h"

#include <gtest/gtest.h>

namespace {

TEST(SobreLojane, BuildValuesSharedByEveryReader) {
    TSobreLojane& a = TSobreLojane::GetSobreLojane();
    EXPECT_EQ(a.SistemaVersao(), "5.7");
    EXPECT_EQ(a.SistemaRelease(), 0);
    EXPECT_EQ(a.SistemaBuild(), 0);
    EXPECT_EQ(a.BancoVersao(), 220);
    EXPECT_EQ(a.BancoRelease(), 0);
    EXPECT_EQ(a.PreparacaoMinima(), 220006);
    EXPECT_EQ(a.DescricaoVersao(), "");
    // Set through one reference and read through a fresh call, which shows that both reach the
    // same object; the old reference also sees the restored value.
    a.SetBancoVersao(221);
    EXPECT_EQ(TSobreLojane::GetSobreLojane().BancoVersao(), 221);
    TSobreLojane::Restaura();
    EXPECT_EQ(a.BancoVersao(), 220);
}

TEST(IdentidadePrograma, SalesProgramAndLibraryValues) {
    const TIdentidadePrograma v = IdentidadeVendalo();
    EXPECT_EQ(v.Titulo, "Korvel Lojane Pedix");
    EXPECT_EQ(PalavraProduto(v), "Pedix");
    EXPECT_EQ(v.NomeSemBrancos, "KorvelLojanePedix");
    EXPECT_EQ(ObtemVersaoSistema(v), "5.5-R0");
    EXPECT_EQ(v.VersaoBanco, "220");
    EXPECT_EQ(ObtemVersaoSistema(), "5.5-R0"); // the sales program's until something else is set
    TIdentidadePrograma x = v;
    // The first digit goes before the dot and up to three more after it, so "61234" gives 6.123
    // and the last digit is dropped; a lone "7" gets a zero.
    x.DigitosVersao = "61234";
    x.Release = 3;
    EXPECT_EQ(ObtemVersaoSistema(x), "6.123-R3");
    x.DigitosVersao = "7";
    EXPECT_EQ(ObtemVersaoSistema(x), "7.0-R3");
    EXPECT_EQ(EnderecoDocumentoLiberacao("https://wiki.exemplo/", v),
              "https://wiki.exemplo/Documento_de_Libera%C3%A7%C3%A3o_da_Vers%C3%A3o_5.5");
}

} // namespace
