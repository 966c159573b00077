/*
 * Checks how the certificate, proxy, CA and timeout settings of one TDFeSSL turn into HTTP client
 * options and into an XML signer. Both are derived from the current field values at the time of
 * the call, so the tests change a field and ask the same object again.
 */
#include "platform/dfe/DFeError.h"
#include "platform/dfe/DFeSSL.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/TXMLSigner.h"

#include <gtest/gtest.h>

TEST(DFeSSL, OpcoesDoClienteHttp) {
    TDFeSSL ssl;
    ssl.ArquivoPFX = "/certs/empresa.pfx";
    ssl.Senha = "segredo";
    ssl.ProxyHost = "proxy.loja";
    ssl.ProxyPort = "3128";
    ssl.ProxyUser = "u";
    ssl.ProxyPass = "p";
    ssl.ArquivoCA = "/certs/ca.pem";
    ssl.TimeOut = 7000;
    const THttpOptions o = ssl.HttpOptions();
    EXPECT_EQ(o.MinTlsVersion, TTlsVersion::Tls1_2);
    EXPECT_EQ(o.Proxy, "proxy.loja:3128");
    EXPECT_EQ(o.ProxyUser, "u");
    EXPECT_EQ(o.ProxyPassword, "p");
    EXPECT_EQ(o.CaFile, "/certs/ca.pem");
    EXPECT_EQ(o.ClientPkcs12File, "/certs/empresa.pfx");
    EXPECT_EQ(o.ClientPkcs12Password, "segredo");
    EXPECT_EQ(o.TimeoutMs, 7000);

    // A proxy without a port, and no proxy at all.
    ssl.ProxyPort = "0";
    // Port "0" counts as no port: the host stands alone, without a colon.
    EXPECT_EQ(ssl.HttpOptions().Proxy, "proxy.loja");
    ssl.ProxyHost.clear();
    EXPECT_EQ(ssl.HttpOptions().Proxy, "");
}

TEST(DFeSSL, AssinadorDoCertificado) {
    const auto& c = korvel::test::TestCertificates::Get();
    TDFeSSL ssl;
    EXPECT_THROW(ssl.Signer(), EDFeError);
    ssl.ArquivoPFX = c.CompanyPkcs12;
    ssl.Senha = "errada";
    try {
        ssl.Signer();
        FAIL();
    } catch (const EDFeError& e) {
        // The message may end up in logs or on screen, so it must not repeat the password tried.
        EXPECT_EQ(std::string(e.what()).find("errada"), std::string::npos);
    }
    ssl.Senha = c.CompanyPkcs12Password;
    EXPECT_NO_THROW(ssl.Signer());
}
