/*
 * Turns the certificate, proxy, CA file and time-out held by the object into HTTP client options
 * and an XML signer. Without a certificate file, HttpOptions still gives a usable set with no
 * client certificate, while Signer raises.
 */
#include "platform/dfe/DFeSSL.h"

#include "platform/dfe/DFeError.h"
#include "platform/xml/TXMLSigner.h"
#include "platform/xml/XmlError.h"

THttpOptions TDFeSSL::HttpOptions() const {
    THttpOptions o;
    // SSLv2, SSLv3 and TLS 1.0/1.1 are broken or withdrawn; LT_all would admit them.
    o.MinTlsVersion = TTlsVersion::Tls1_2;
    o.ConnectTimeoutMs = TimeOut;
    o.TimeoutMs = TimeOut;
    if (!ProxyHost.empty()) {
        // Host "proxy" with port "8080" gives "proxy:8080"; an empty port or "0" leaves the host
        // alone, so no ":0" is ever sent.
        o.Proxy = ProxyPort.empty() || ProxyPort == "0" ? ProxyHost : ProxyHost + ":" + ProxyPort;
        o.ProxyUser = ProxyUser;
        o.ProxyPassword = ProxyPass;
    }
    o.CaFile = ArquivoCA;
    if (!ArquivoPFX.empty()) {
        o.ClientPkcs12File = ArquivoPFX;
        o.ClientPkcs12Password = Senha;
    }
    return o;
}

THttpClient TDFeSSL::HttpClient() const {
    THttpClient c;
    c.Options = HttpOptions();
    return c;
}

TXMLSigner TDFeSSL::Signer() const {
    if (ArquivoPFX.empty())
        throw EDFeError("Certificado digital não informado (DFeSSL.ArquivoPFX).");
    try {
        return TXMLSigner::FromPkcs12File(ArquivoPFX, Senha);
    } catch (const EXMLError& e) {
        throw EDFeError("Erro ao carregar o certificado \"" + ArquivoPFX + "\": " + e.Message());
    }
}
