#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvel::test {

// One accepted connection of a test server, plain or (after StartTls) TLS.
class LoopbackConnection {
public:
    LoopbackConnection(int fd, const std::atomic<bool>& stopping);
    ~LoopbackConnection();
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    // Server side of a TLS handshake; false when it fails.
    bool StartTls(SSL_CTX* ctx);
    bool Tls() const noexcept { return ssl_ != nullptr; }
    // Subject of the client's certificate ("" when none was sent).
    std::string PeerSubject() const;

    // A line without its CR LF; false on end of stream, time-out or server stop.
    bool ReadLine(std::string& line, int timeoutMs = 10000);
    bool ReadBytes(std::string& out, size_t n, int timeoutMs = 10000);
    bool Write(const std::string& data);
    // Waits until the server stops (an answer that never comes).
    void WaitForStop();

private:
    bool Fill(int timeoutMs);

    int fd_;
    SSL* ssl_ = nullptr;
    std::string buffer_;
    const std::atomic<bool>& stopping_;
};

// Listens on 127.0.0.1 at a free port; each connection runs the handler on a thread of its own.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(LoopbackConnection&)> handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const noexcept { return port_; }
    void Stop();

private:
    void Accept();

    std::function<void(LoopbackConnection&)> handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> finished_;
    std::thread acceptor_;
};

struct SslCtxDeleter {
    void operator()(SSL_CTX* c) const noexcept { SSL_CTX_free(c); }
};
using SslCtxPtr = std::unique_ptr<SSL_CTX, SslCtxDeleter>;

// A server context with the certificate and key; with clientCa, client certificates are asked for
// (and checked against that CA) but not required.
SslCtxPtr ServerTlsContext(const std::string& cert, const std::string& key, const std::string& clientCa = {});

} // namespace korvel::test
