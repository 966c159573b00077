#pragma once

#include "platform/dfe/SslKinds.h"
#include "platform/net/HttpClient.h"

#include <string>

class TXMLSigner;

// The signing and transport object: a PKCS #12 certificate with its password, the SSL kinds of the settings,
// a proxy, a CA file and a time-out. It hands them to platform/net and TXMLSigner; the kinds are kept as the
// settings give them, and every connection asks for TLS 1.2 or newer whatever SSLType says.
class TDFeSSL {
public:
    std::string ArquivoPFX;
    std::string Senha; // held in memory only: never logged, saved or put into a message
    TSSLType SSLType = TSSLType::LT_all;
    TSSLCryptLib SSLCryptLib = TSSLCryptLib::cryNone;
    TSSLHttpLib SSLHttpLib = TSSLHttpLib::httpNone;
    TSSLXmlSignLib SSLXmlSignLib = TSSLXmlSignLib::xsNone;
    std::string NameSpaceURI;
    std::string ProxyHost;
    std::string ProxyPort;
    std::string ProxyUser;
    std::string ProxyPass;
    std::string ArquivoCA; // CA certificates to trust; empty: the system's store
    int TimeOut = 5000;    // milliseconds; 0: none

    // The settings of an HTTPS client: the certificate as client certificate, the proxy, the CA file, the
    // time-out, and TLS 1.2 at least.
    THttpOptions HttpOptions() const;
    THttpClient HttpClient() const;
    // The signer of the certificate; EDFeError when no file is set or it does not open (never the password).
    TXMLSigner Signer() const;
};
