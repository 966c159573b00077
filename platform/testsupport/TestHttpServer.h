#pragma once

#include "platform/testsupport/LoopbackServer.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

// An HTTP/1.1 server on 127.0.0.1 for tests, plain or over TLS, answering from a script and
// recording every request it receives.
class TestHttpServer {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Answer {
        int Status = 200;
        Headers ExtraHeaders;
        std::string Body;
        bool EchoBody = false; // answer with the request's body
        int DelayMs = 0;
        bool Never = false; // read the request and never answer
        bool Drop = false;  // read the request and close the connection without answering
    };

    struct Request {
        std::string Method;
        std::string Target; // path and query as sent
        Headers RequestHeaders;
        std::string Body;
        std::string ClientSubject; // of the client certificate, over TLS
        std::string Header(const std::string& name) const;
    };

    enum class Tls { None, Server, OtherName };

    // With askClientCert (TLS only) client certificates of the test CA are asked for and recorded.
    // maxTlsVersion (TLS1_VERSION ...; 0: the library's newest) caps what the server offers.
    explicit TestHttpServer(Tls tls = Tls::None, bool askClientCert = false, int maxTlsVersion = 0);
    ~TestHttpServer();
    // Takes no more connections and waits for the requests in hand, so that an owner can end before the members
    // its responder uses.
    void Stop();

    // Over TLS with askClientCert: a client without a certificate of the test CA is refused in the handshake.
    // Call before the first request.
    void RequireClientCert();

    int Port() const noexcept { return server_->Port(); }
    std::string Url(const std::string& path = "/") const;

    using Responder = std::function<Answer(const Request&)>;

    // Answers for the next requests, in order; once used up, every request gets the responder's answer,
    // or a 200 with an empty body without one.
    void Then(Answer a);
    // Called on the server's threads, one call per request; it may run for several requests at a time.
    void Otherwise(Responder r);
    std::vector<Request> Requests() const;

private:
    void Serve(LoopbackConnection& c);

    Tls tls_;
    SslCtxPtr ctx_;
    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    Responder responder_;
    std::vector<Request> requests_;
    std::unique_ptr<LoopbackServer> server_;
};

} // namespace korvel::test
