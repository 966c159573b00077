#include "platform/dfe/DFeSSL.h"
#include "platform/net/NetError.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/testsupport/TestHttpServer.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// OpenSSL reads its configuration once, on first use: this runs before main, so every TLS context of this
// process admits TLS 1.0 unless its owner asks for more.
const bool ConfiguracaoDeTeste = [] {
    const auto arquivo =
        std::filesystem::temp_directory_path() / ("korvel_tls10_" + std::to_string(::getpid()) + ".cnf");
    std::ofstream(arquivo) << "openssl_conf = openssl_init\n"
                              "[openssl_init]\nssl_conf = ssl_sect\n"
                              "[ssl_sect]\nsystem_default = system_default_sect\n"
                              "[system_default_sect]\nMinProtocol = TLSv1\nCipherString = DEFAULT@SECLEVEL=0\n";
    ::setenv("OPENSSL_CONF", arquivo.c_str(), 1);
    return true;
}();

} // namespace

TEST(DFeSSL, PedeTls12MesmoComTipoLTAll) {
    ASSERT_TRUE(ConfiguracaoDeTeste);
    const auto& c = korvel::test::TestCertificates::Get();
    korvel::test::TestHttpServer antigo(korvel::test::TestHttpServer::Tls::Server, false, TLS1_1_VERSION);

    THttpClient simples;
    simples.Options.CaFile = c.CaCert;
    EXPECT_EQ(simples.Get(antigo.Url()).Status, 200); // the process admits TLS 1.1

    TDFeSSL ssl;
    ssl.SSLType = TSSLType::LT_all;
    ssl.ArquivoCA = c.CaCert;
    EXPECT_THROW(ssl.HttpClient().Get(antigo.Url()), ENetError);
    EXPECT_EQ(antigo.Requests().size(), 1u);

    korvel::test::TestHttpServer atual(korvel::test::TestHttpServer::Tls::Server);
    EXPECT_EQ(ssl.HttpClient().Get(atual.Url()).Status, 200);
}
