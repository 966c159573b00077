// The fiscal library's settings file: sections read with their defaults, and what a key without one says.

#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Gives the message of the EConfiguracaoFiscora that f raises, or "(nenhum)" if it raises nothing.
// An exception of another type is not caught and fails the test, so the type is checked along with
// the text.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const EConfiguracaoFiscora& e) {
        return e.what();
    }
    return "(nenhum)";
}

TEST(ConfiguracaoFiscora, TheSharedTestFileServesEverySection) {
    const TConfiguracaoFiscora c(KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/fiscora.ini");
    EXPECT_EQ(c.MiddlewareSenha(), "590847");
    EXPECT_EQ(c.MonitorReplicacaoHost(), "monitor.desenvolvimento.local");
    EXPECT_EQ(c.MonitorReplicacaoPorta(), 8080);
    // 50 and 5 differ from the defaults 30 and 3000 of the next test, which shows that they came
    // from the file. The port would be 8080 either way.
    EXPECT_EQ(c.TentativasRetornoNFe(), 50);
    EXPECT_EQ(c.PausaRetornoNFeMs(), 5);
}

TEST(ConfiguracaoFiscora, AMissingFileGivesTheDefaultsAndNamesWhatHasNone) {
    TTempDirectory pasta;
    const std::string arquivo = pasta.Path() + "fiscora.ini";
    // The file is not created, and the constructor must accept that; an error comes when a value
    // without a default is asked for.
    const TConfiguracaoFiscora c(arquivo);
    EXPECT_EQ(c.MiddlewareSenha(), "590847");
    EXPECT_EQ(c.MonitorReplicacaoPorta(), 8080);
    EXPECT_EQ(c.TentativasRetornoNFe(), 30);
    EXPECT_EQ(c.PausaRetornoNFeMs(), 3000);
    EXPECT_EQ(c.Texto("Qualquer", "Chave", "padrão"), "padrão");
    EXPECT_EQ(c.Inteiro("Qualquer", "Chave", -4), -4);
    EXPECT_TRUE(c.Logico("Qualquer", "Chave", true));
    // The monitor host has no default, and neither has Inteiro when called without its third
    // argument. The message names the section, the key and the file, so that the entry can be
    // added.
    EXPECT_EQ(Erro([&] { c.MonitorReplicacaoHost(); }), "Configuração [Replicacao] MonitorHost ausente em " + arquivo);
    EXPECT_EQ(Erro([&] { c.Inteiro("NFe", "Limite"); }), "Configuração [NFe] Limite ausente em " + arquivo);
}

TEST(ConfiguracaoFiscora, TypedReadsTakeTheFileValuesAndRefuseWhatIsNoneOfTheirKind) {
    TTempDirectory pasta;
    const std::string arquivo = pasta.Path() + "fiscora.ini";
    // The lower-case section and key must still be found, and the blanks around the equals sign
    // ignored. The colon in Senha belongs to the value, and the outer blanks of Texto are dropped.
    WriteFileBytes(arquivo, "[replicacao]\r\nmonitorporta = 9090\r\n[Middleware]\r\nSenha=Outra:Senha\r\n"
                            "[Teste]\r\nLigado=true\r\nDesligado=0\r\nTexto= com brancos \r\nNumero=doze\r\n"
                            "Logico=talvez\r\n");
    const TConfiguracaoFiscora c(arquivo);
    EXPECT_EQ(c.MonitorReplicacaoPorta(), 9090);
    EXPECT_EQ(c.MiddlewareSenha(), "Outra:Senha");
    EXPECT_TRUE(c.Logico("Teste", "Ligado", false));
    EXPECT_FALSE(c.Logico("Teste", "Desligado"));
    EXPECT_EQ(c.Texto("Teste", "Texto"), "com brancos");
    // The default given here covers a missing key, not a bad value: "doze" raises even though 1
    // was offered.
    EXPECT_EQ(Erro([&] { c.Inteiro("Teste", "Numero", 1); }),
              "Configuração [Teste] Numero inválida em " + arquivo + ": doze");
    EXPECT_EQ(Erro([&] { c.Logico("Teste", "Logico", false); }),
              "Configuração [Teste] Logico inválida em " + arquivo + ": talvez");
}

TEST(ConfiguracaoFiscora, ConnectionWaitsAndUnpackLimitsKeepTheirDefaultsForMissingOrOutOfRangeValues) {
    TTempDirectory pasta;
    const std::string arquivo = pasta.Path() + "fiscora.ini";
    const TConfiguracaoFiscora vazia(arquivo);
    const TDbWaits padrao = vazia.EsperasBanco();
    EXPECT_EQ(padrao.ConnectTimeout, 10);
    EXPECT_TRUE(padrao.KeepAlives);
    EXPECT_EQ(padrao.KeepAliveIdle, 30);
    EXPECT_EQ(padrao.KeepAliveInterval, 10);
    EXPECT_EQ(padrao.KeepAliveCount, 3);
    EXPECT_EQ(padrao.StatementTimeout, 120);
    EXPECT_EQ(padrao.StatementMargin, 5);
    const TZipLimits limites = vazia.LimitesDescompactacao();
    // Compared with a fresh TZipLimits instead of numbers, so that its defaults are kept in one
    // place.
    EXPECT_EQ(limites.MaxTotalSize, TZipLimits{}.MaxTotalSize);
    EXPECT_EQ(limites.MaxEntries, TZipLimits{}.MaxEntries);
    EXPECT_EQ(limites.MaxRatio, TZipLimits{}.MaxRatio);

    // Zero is treated by key. TempoComando=0 is kept as 0 and KeepAlive=0 means off, but
    // LimiteEntradas=0 falls back to the default, as do the negative TempoConexao and LimiteTaxa.
    WriteFileBytes(arquivo,
                   "[BancoDados]\r\nTempoConexao=-5\r\nKeepAlive=0\r\nKeepAliveOcioso=7\r\n"
                   "TempoComando=0\r\nMargemComando=2\r\n[Descompactacao]\r\nLimiteTotal=4096\r\nLimiteEntradas=0\r\n"
                   "LimiteTaxa=-1\r\n");
    const TConfiguracaoFiscora c(arquivo);
    const TDbWaits e = c.EsperasBanco();
    EXPECT_EQ(e.ConnectTimeout, 10);
    EXPECT_FALSE(e.KeepAlives);
    EXPECT_EQ(e.KeepAliveIdle, 7);
    EXPECT_EQ(e.StatementTimeout, 0);
    EXPECT_EQ(e.StatementMargin, 2);
    const TZipLimits l = c.LimitesDescompactacao();
    EXPECT_EQ(l.MaxTotalSize, 4096u);
    EXPECT_EQ(l.MaxEntries, TZipLimits{}.MaxEntries);
    EXPECT_EQ(l.MaxRatio, TZipLimits{}.MaxRatio);

    // A number out of range falls back quietly, but a text that is no number raises. It does so
    // when EsperasBanco reads it, not when the object is built.
    WriteFileBytes(arquivo, "[BancoDados]\r\nTempoComando=muito\r\n");
    const TConfiguracaoFiscora invalida(arquivo);
    EXPECT_EQ(Erro([&] { invalida.EsperasBanco(); }),
              "Configuração [BancoDados] TempoComando inválida em " + arquivo + ": muito");
}

TEST(ConfiguracaoFiscora, TheProcessWideSettingsAreReadOnFirstUseAfterASwitch) {
    TTempDirectory pasta;
    const std::string arquivo = pasta.Path() + "fiscora.ini";
    WriteFileBytes(arquivo, "[NFe]\r\nTentativasRetorno=2\r\n");
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, arquivo.c_str(), 1);
    // The variable is changed first and the settings dropped after it, so the next Atual reads the
    // new file.
    TConfiguracaoFiscora::Recarrega();
    EXPECT_EQ(TConfiguracaoFiscora::Atual()->Arquivo(), arquivo);
    EXPECT_EQ(TConfiguracaoFiscora::Atual()->TentativasRetornoNFe(), 2);
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/fiscora.ini",
             1);
    TConfiguracaoFiscora::Recarrega();
    // The settings belong to the whole process, so the shared file is put back for the tests that
    // follow; 50 is its value.
    EXPECT_EQ(TConfiguracaoFiscora::Atual()->TentativasRetornoNFe(), 50);
}

// A library loaded again in one process keeps its static objects: the file the variable names now is the one read.
TEST(ConfiguracaoFiscora, AnotherFileNamedByTheVariableIsReadWithoutAReload) {
    TTempDirectory pasta;
    // The two files differ in one value, so 2 or 3 tells which of them was read.
    const std::string um = pasta.Path() + "um.ini", dois = pasta.Path() + "dois.ini";
    WriteFileBytes(um, "[NFe]\r\nTentativasRetorno=2\r\n");
    WriteFileBytes(dois, "[NFe]\r\nTentativasRetorno=3\r\n");
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, um.c_str(), 1);
    // Holding the pointer keeps the first settings alive after Atual has moved on to the second
    // file.
    const std::shared_ptr<const TConfiguracaoFiscora> primeira = TConfiguracaoFiscora::Atual();
    EXPECT_EQ(primeira->TentativasRetornoNFe(), 2);
    EXPECT_EQ(TConfiguracaoFiscora::Atual(), primeira) << "read once while the variable names the same file";
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, dois.c_str(), 1);
    // No Recarrega comes before this call: the changed variable alone must lead to dois.ini.
    EXPECT_EQ(TConfiguracaoFiscora::Atual()->TentativasRetornoNFe(), 3);
    EXPECT_EQ(primeira->TentativasRetornoNFe(), 2) << "a holder of the old settings keeps them";
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/fiscora.ini",
             1);
}

} // namespace
