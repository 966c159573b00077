// The fiscal library's settings file: sections read with their defaults, and what a key without one says.

#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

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
    EXPECT_EQ(c.TentativasRetornoNFe(), 50);
    EXPECT_EQ(c.PausaRetornoNFeMs(), 5);
}

TEST(ConfiguracaoFiscora, AMissingFileGivesTheDefaultsAndNamesWhatHasNone) {
    TTempDirectory pasta;
    const std::string arquivo = pasta.Path() + "fiscora.ini";
    const TConfiguracaoFiscora c(arquivo);
    EXPECT_EQ(c.MiddlewareSenha(), "590847");
    EXPECT_EQ(c.MonitorReplicacaoPorta(), 8080);
    EXPECT_EQ(c.TentativasRetornoNFe(), 30);
    EXPECT_EQ(c.PausaRetornoNFeMs(), 3000);
    EXPECT_EQ(c.Texto("Qualquer", "Chave", "padrão"), "padrão");
    EXPECT_EQ(c.Inteiro("Qualquer", "Chave", -4), -4);
    EXPECT_TRUE(c.Logico("Qualquer", "Chave", true));
    EXPECT_EQ(Erro([&] { c.MonitorReplicacaoHost(); }), "Configuração [Replicacao] MonitorHost ausente em " + arquivo);
    EXPECT_EQ(Erro([&] { c.Inteiro("NFe", "Limite"); }), "Configuração [NFe] Limite ausente em " + arquivo);
}

TEST(ConfiguracaoFiscora, TypedReadsTakeTheFileValuesAndRefuseWhatIsNoneOfTheirKind) {
    TTempDirectory pasta;
    const std::string arquivo = pasta.Path() + "fiscora.ini";
    WriteFileBytes(arquivo, "[replicacao]\r\nmonitorporta = 9090\r\n[Middleware]\r\nSenha=Outra:Senha\r\n"
                            "[Teste]\r\nLigado=true\r\nDesligado=0\r\nTexto= com brancos \r\nNumero=doze\r\n"
                            "Logico=talvez\r\n");
    const TConfiguracaoFiscora c(arquivo);
    EXPECT_EQ(c.MonitorReplicacaoPorta(), 9090);
    EXPECT_EQ(c.MiddlewareSenha(), "Outra:Senha");
    EXPECT_TRUE(c.Logico("Teste", "Ligado", false));
    EXPECT_FALSE(c.Logico("Teste", "Desligado"));
    EXPECT_EQ(c.Texto("Teste", "Texto"), "com brancos");
    EXPECT_EQ(Erro([&] { c.Inteiro("Teste", "Numero", 1); }),
              "Configuração [Teste] Numero inválida em " + arquivo + ": doze");
    EXPECT_EQ(Erro([&] { c.Logico("Teste", "Logico", false); }),
              "Configuração [Teste] Logico inválida em " + arquivo + ": talvez");
}

TEST(ConfiguracaoFiscora, TheProcessWideSettingsAreReadOnFirstUseAfterASwitch) {
    TTempDirectory pasta;
    const std::string arquivo = pasta.Path() + "fiscora.ini";
    WriteFileBytes(arquivo, "[NFe]\r\nTentativasRetorno=2\r\n");
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, arquivo.c_str(), 1);
    TConfiguracaoFiscora::Recarrega();
    EXPECT_EQ(TConfiguracaoFiscora::Atual().Arquivo(), arquivo);
    EXPECT_EQ(TConfiguracaoFiscora::Atual().TentativasRetornoNFe(), 2);
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/fiscora.ini",
             1);
    TConfiguracaoFiscora::Recarrega();
    EXPECT_EQ(TConfiguracaoFiscora::Atual().TentativasRetornoNFe(), 50);
}

} // namespace
