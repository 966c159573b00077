#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFSeComponent.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

TEST(NFSeComponent, CidadeDoArquivoInstaladoOuDoProprio) {
    TACBrNFSe nfse;
    auto& geral = nfse.Configuracoes().Geral;
    TTempDirectory pasta("nfse");
    geral.PathIniCidades = pasta.Path(); // no file of its own: the installed one
    geral.CodigoMunicipio = 4314902;
    nfse.SetConfigMunicipio();
    EXPECT_EQ(geral.xMunicipio, "Porto Alegre");
    EXPECT_EQ(geral.xUF, "RS");
    EXPECT_EQ(geral.xProvedor, "ProvedorTesteRS");

    WriteFileBytes(pasta.Path() + "Cidades.ini", "[4314902]\r\nNome=POA\r\nUF=RS\r\nProvedor=Outro\r\n");
    nfse.SetConfigMunicipio();
    EXPECT_EQ(geral.xProvedor, "Outro");

    geral.CodigoMunicipio = 3550308; // listed in the installed file only
    try {
        nfse.SetConfigMunicipio();
        FAIL();
    } catch (const EDFeError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Município 3550308 não encontrado no arquivo de cidades " + pasta.Path() + "Cidades.ini.");
    }
}
