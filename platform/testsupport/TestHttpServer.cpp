/*
 * Answers one request per connection: Serve does the TLS handshake if there is a context, reads
 * and records the request, takes the next scripted answer or asks the responder, and replies with
 * Connection: close. The constructor builds ctx_ before server_, so that Serve finds it ready.
 * Tests fill the script and read the records while server threads run Serve, so mutex_ guards
 * script_, responder_ and requests_.
 */
#include "platform/testsupport/TestHttpServer.h"

#include "platform/testsupport/TestCertificates.h"

#include <strings.h>

#include <chrono>
#include <thread>

namespace korvel::test {

// Ignores case and returns the first match; a missing header and an empty one both give an empty
// string.
std::string TestHttpServer::Request::Header(const std::string& name) const {
    for (const auto& [n, v] : RequestHeaders)
        if (strcasecmp(n.c_str(), name.c_str()) == 0)
            return v;
    return {};
}

TestHttpServer::TestHttpServer(Tls tls, bool askClientCert, int maxTlsVersion) : tls_(tls) {
    if (tls != Tls::None) {
        const auto& c = TestCertificates::Get();
        // Only Tls::Server heeds askClientCert; the OtherName context is made without a CA.
        ctx_ = tls == Tls::Server ? ServerTlsContext(c.ServerCert, c.ServerKey, askClientCert ? c.CaCert : "")
                                  : ServerTlsContext(c.OtherNameCert, c.OtherNameKey);
        if (maxTlsVersion != 0) {
            // OpenSSL refuses the versions before 1.2 above security level 0
            if (maxTlsVersion < TLS1_2_VERSION) {
                SSL_CTX_set_security_level(ctx_.get(), 0);
                SSL_CTX_set_min_proto_version(ctx_.get(), TLS1_VERSION);
            }
            SSL_CTX_set_max_proto_version(ctx_.get(), maxTlsVersion);
        }
    }
    server_ = std::make_unique<LoopbackServer>([this](LoopbackConnection& c) { Serve(c); });
}

TestHttpServer::~TestHttpServer() {
    Stop();
}

void TestHttpServer::Stop() {
    server_->Stop();
}

// OpenSSL copies the verify mode into a connection when it is created, so one already open keeps
// the earlier mode.
void TestHttpServer::RequireClientCert() {
    if (ctx_)
        SSL_CTX_set_verify(ctx_.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
}

std::string TestHttpServer::Url(const std::string& path) const {
    return std::string(tls_ == Tls::None ? "http" : "https") + "://127.0.0.1:" + std::to_string(Port()) + path;
}

void TestHttpServer::Then(Answer a) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.push_back(std::move(a));
}

void TestHttpServer::Otherwise(Responder r) {
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = std::move(r);
}

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void TestHttpServer::Serve(LoopbackConnection& c) {
    if (ctx_ && !c.StartTls(ctx_.get()))
        return;
    Request q;
    std::string line;
    if (!c.ReadLine(line))
        return;
    // The first and last spaces bound the target: in "GET /a?b=1 HTTP/1.1" a is 3 and b is 10,
    // which gives "GET" and "/a?b=1". With fewer than two spaces the connection ends unrecorded.
    const size_t a = line.find(' '), b = line.rfind(' ');
    if (a == std::string::npos || b == a)
        return;
    q.Method = line.substr(0, a);
    q.Target = line.substr(a + 1, b - a - 1);
    while (c.ReadLine(line) && !line.empty()) {
        const size_t p = line.find(':');
        if (p == std::string::npos)
            continue;
        std::string v = line.substr(p + 1);
        // For a value of blanks only the search gives npos, and the erase then empties it.
        v.erase(0, v.find_first_not_of(' '));
        q.RequestHeaders.emplace_back(line.substr(0, p), v);
    }
    if (const std::string len = q.Header("Content-Length"); !len.empty())
        if (!c.ReadBytes(q.Body, std::stoul(len)))
            return;
    q.ClientSubject = c.PeerSubject();

    Answer ans;
    Responder responder;
    {
        // Recorded before the answer is chosen, so dropped and never answered requests count too.
        // The responder is copied and called after the lock is released, so it may itself call
        // Then or Requests without a deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(q);
        if (!script_.empty()) {
            ans = script_.front();
            script_.pop_front();
        } else {
            responder = responder_;
        }
    }
    if (responder)
        ans = responder(q);
    if (ans.Drop)
        return;
    if (ans.Never) {
        c.WaitForStop();
        return;
    }
    if (ans.DelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ans.DelayMs));
    const std::string& body = ans.EchoBody ? q.Body : ans.Body;
    std::string r = "HTTP/1.1 " + std::to_string(ans.Status) + " Teste\r\n";
    for (const auto& [n, v] : ans.ExtraHeaders)
        r += n + ": " + v + "\r\n";
    r += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    if (ans.Status != 204)
        r += body;
    c.Write(r);
}

} // namespace korvel::test
