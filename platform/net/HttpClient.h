#pragma once

#include <string>
#include <utility>
#include <vector>

using THttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The oldest TLS version a client accepts; Default leaves it to the TLS library's configuration.
enum class TTlsVersion { Default, Tls1_0, Tls1_1, Tls1_2, Tls1_3 };

// Settings of a client, the same for every request it sends. TLS peers and host names are always verified.
struct THttpOptions {
    // Basic authentication, sent with the first request (no 401 round trip); empty user: none.
    std::string User;
    std::string Password;
    // Milliseconds; 0 means no limit.
    long ConnectTimeoutMs = 0;
    long TimeoutMs = 0;
    // "host:port" or an address; empty: no proxy.
    std::string Proxy;
    std::string ProxyUser;
    std::string ProxyPassword;
    TTlsVersion MinTlsVersion = TTlsVersion::Default;
    // CA certificates to trust in place of the system's store.
    std::string CaFile;
    // Client certificate: a PKCS #12 file with its password, or PEM certificate and key files.
    std::string ClientPkcs12File;
    std::string ClientPkcs12Password;
    std::string ClientCertFile;
    std::string ClientKeyFile;
    std::string ClientKeyPassword;
};

struct THttpRequest {
    std::string Method = "GET"; // GET, POST, PUT or DELETE
    std::string Url;
    THttpHeaders Headers;
    std::string Body; // bytes
    // A status of 400 or above raises ENetError keeping the status and the body.
    bool RaiseForStatus = true;
};

struct THttpResponse {
    long Status = 0;
    THttpHeaders Headers;
    std::string Body; // bytes

    // The first header of that name (case ignored); empty when absent.
    std::string Header(const std::string& name) const;
};

// One request per call over a fresh connection; raises ENetError (ENetTimeout for a time-out).
class THttpClient {
public:
    THttpOptions Options;

    THttpResponse Send(const THttpRequest& request) const;
    THttpResponse Get(const std::string& url) const;
    THttpResponse Post(const std::string& url, const std::string& body, const std::string& contentType) const;
};
