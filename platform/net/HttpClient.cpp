/*
 * Turns a THttpRequest and the client's options into one libcurl transfer and collects the answer.
 * Send does all the setup, and Get and Post only fill a request for it. During Perform libcurl
 * calls the two callbacks, which write straight into the THttpResponse that Send returns. The
 * status is read after the transfer, and one of 400 or above becomes an exception if the request
 * asks for that.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CurlHandle.h"
#include "platform/net/NetError.h"
#include "platform/rtl/StrUtils.h"

namespace {

// The body may come in several pieces, hence the append. libcurl takes a return value other than
// the byte count as a write error and ends the transfer.
size_t Recebe(char* data, size_t size, size_t n, void* destino) {
    static_cast<std::string*>(destino)->append(data, size * n);
    return size * n;
}

// Header lines of the last answer only (a proxy's or an interim answer's lines are dropped).
size_t RecebeCabecalho(char* data, size_t size, size_t n, void* destino) {
    auto* headers = static_cast<THttpHeaders*>(destino);
    // The data has no terminating zero, so the length must be given.
    std::string linha(data, size * n);
    while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r'))
        linha.pop_back();
    // The status line itself is not kept. The blank line that closes a header block is empty by
    // now and has no colon, so it adds nothing. Only the first colon splits, which leaves one
    // inside a value alone.
    if (StartsStr("HTTP/", linha))
        headers->clear();
    else if (size_t p = linha.find(':'); p != std::string::npos)
        headers->emplace_back(linha.substr(0, p), Trim(linha.substr(p + 1)));
    return size * n;
}

// libcurl reads these constants as the lowest version allowed: with Tls1_2 a connection may still
// use 1.3.
long CurlTlsVersion(TTlsVersion v) {
    switch (v) {
    case TTlsVersion::Tls1_0:
        return CURL_SSLVERSION_TLSv1_0;
    case TTlsVersion::Tls1_1:
        return CURL_SSLVERSION_TLSv1_1;
    case TTlsVersion::Tls1_2:
        return CURL_SSLVERSION_TLSv1_2;
    case TTlsVersion::Tls1_3:
        return CURL_SSLVERSION_TLSv1_3;
    case TTlsVersion::Default:
        break;
    }
    return CURL_SSLVERSION_DEFAULT;
}

} // namespace

std::string THttpResponse::Header(const std::string& name) const {
    for (const auto& [n, v] : Headers)
        if (SameText(n, name))
            return v;
    return {};
}

THttpResponse THttpClient::Send(const THttpRequest& request) const {
    TCurlHandle h;
    THttpResponse r;
    h.Set(CURLOPT_URL, request.Url.c_str());
    h.Set(CURLOPT_PROTOCOLS_STR, "http,https");
    // Changes only the method word on the request line; whether a body is sent is decided by the
    // options below. A GET ignores Body, and a POST with an empty one still sends a length of 0.
    h.Set(CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    if (request.Method == "GET")
        h.Set(CURLOPT_HTTPGET, 1L);
    else if (request.Method != "DELETE" || !request.Body.empty()) {
        // libcurl does not copy this buffer, so request.Body must stay unchanged until Perform
        // returns. The explicit size lets the body contain zero bytes.
        h.Set(CURLOPT_POSTFIELDS, request.Body.data());
        h.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    }
    TCurlList headers;
    for (const auto& [n, v] : request.Headers)
        headers.Add(n + ": " + v);
    headers.Add("Expect:"); // no 100-continue round trip
    // libcurl keeps only the pointer, so the list has to live until the transfer is over.
    h.Set(CURLOPT_HTTPHEADER, headers.get());
    h.Set(CURLOPT_WRITEFUNCTION, &Recebe);
    h.Set(CURLOPT_WRITEDATA, &r.Body);
    h.Set(CURLOPT_HEADERFUNCTION, &RecebeCabecalho);
    h.Set(CURLOPT_HEADERDATA, &r.Headers);

    const THttpOptions& o = Options;
    if (!o.User.empty()) {
        h.Set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        h.Set(CURLOPT_USERNAME, o.User.c_str());
        h.Set(CURLOPT_PASSWORD, o.Password.c_str());
    }
    if (o.ConnectTimeoutMs > 0)
        h.Set(CURLOPT_CONNECTTIMEOUT_MS, o.ConnectTimeoutMs);
    if (o.TimeoutMs > 0)
        h.Set(CURLOPT_TIMEOUT_MS, o.TimeoutMs);
    if (!o.Proxy.empty()) {
        h.Set(CURLOPT_PROXY, o.Proxy.c_str());
        if (!o.ProxyUser.empty()) {
            h.Set(CURLOPT_PROXYUSERNAME, o.ProxyUser.c_str());
            h.Set(CURLOPT_PROXYPASSWORD, o.ProxyPassword.c_str());
        }
    } else {
        h.Set(CURLOPT_NOPROXY, "*"); // no proxy from the environment either
    }
    if (o.MinTlsVersion != TTlsVersion::Default)
        h.Set(CURLOPT_SSLVERSION, CurlTlsVersion(o.MinTlsVersion));
    if (!o.CaFile.empty())
        h.Set(CURLOPT_CAINFO, o.CaFile.c_str());
    // The PKCS #12 file wins when both kinds of certificate are set.
    if (!o.ClientPkcs12File.empty()) {
        h.Set(CURLOPT_SSLCERT, o.ClientPkcs12File.c_str());
        h.Set(CURLOPT_SSLCERTTYPE, "P12");
        h.Set(CURLOPT_KEYPASSWD, o.ClientPkcs12Password.c_str());
    } else if (!o.ClientCertFile.empty()) {
        h.Set(CURLOPT_SSLCERT, o.ClientCertFile.c_str());
        h.Set(CURLOPT_SSLCERTTYPE, "PEM");
        // One PEM file may hold both certificate and key, so the certificate file serves when no
        // key file is named.
        h.Set(CURLOPT_SSLKEY, (o.ClientKeyFile.empty() ? o.ClientCertFile : o.ClientKeyFile).c_str());
        if (!o.ClientKeyPassword.empty())
            h.Set(CURLOPT_KEYPASSWD, o.ClientKeyPassword.c_str());
    }

    h.Perform(request.Url);
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &r.Status);
    // To libcurl a 404 is a completed transfer, so the body is whole by now and can go into the
    // exception. Redirects are not followed: a 302 is returned to the caller as it is.
    if (request.RaiseForStatus && r.Status >= 400)
        throw ENetError("O servidor recusou a requisição", request.Url, r.Status, r.Body);
    return r;
}

THttpResponse THttpClient::Get(const std::string& url) const {
    // The request's defaults apply: method GET, and an exception for a status of 400 or above.
    THttpRequest q;
    q.Url = url;
    return Send(q);
}

THttpResponse THttpClient::Post(const std::string& url, const std::string& body, const std::string& contentType) const {
    THttpRequest q;
    q.Method = "POST";
    q.Url = url;
    q.Body = body;
    q.Headers.emplace_back("Content-Type", contentType);
    return Send(q);
}
