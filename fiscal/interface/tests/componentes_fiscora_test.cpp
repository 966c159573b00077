/*
 * Checks that a middleware session hands out look-up components built by the registered makers and
 * already carrying the configured proxy. The configuration goes into the shared object behind
 * GetMiddleware(), and the makers are registered, before the session is created.
 */
#include "fiscal/edocs/components/KVUConsultaCadastro.h"
#include "fiscal/interface/KVUComponentesFiscora.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/KVUSessaoMiddleware.h"

#include <gtest/gtest.h>

namespace {

TEST(ComponentesFiscora, ASessionsLookUpsComeFromTheRegisteredMakers) {
    auto cfg = std::make_unique<TCfgMiddleware>();
    cfg->Proxy->Host = "proxy.loja";
    cfg->Proxy->Porta = 8080;
    cfg->Proxy->Usuario = "loja";
    cfg->Proxy->Senha = "segredo";
    GetMiddleware().SetConfig(std::move(cfg));
    RegistraComponentesFiscora();

    TSessaoMiddleware sessao("42");
    auto* cnpj = dynamic_cast<TACBrConsultaCNPJ*>(&sessao.ACBrConsultaCNPJ());
    ASSERT_TRUE(cnpj);
    EXPECT_FALSE(cnpj->PesquisarIBGE);
    EXPECT_EQ(cnpj->ProxyHost + ":" + cnpj->ProxyPort + " " + cnpj->ProxyUser + "/" + cnpj->ProxyPass,
              "proxy.loja:8080 loja/segredo");
    // ADD_FAILURE covers a look-up that returns normally, which would otherwise pass unnoticed.
    try {
        cnpj->Consulta("12345678000195", "");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Operação não disponível nesta plataforma: TACBrConsultaCNPJ.Consulta");
    }
    auto* cpf = dynamic_cast<TACBrConsultaCPF*>(&sessao.ACBrConsultaCPF());
    ASSERT_TRUE(cpf);
    EXPECT_EQ(cpf->ProxyHost, "proxy.loja");

    // The middleware object outlives the test, so its configuration is taken out again for
    // whatever runs next in the process.
    GetMiddleware().SetConfig(nullptr);
}

} // namespace
