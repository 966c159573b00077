/*
 * Runs a small TCP server inside the test program, with one thread for accepting and one for each
 * connection. A connection's thread wraps the descriptor in a LoopbackConnection, runs the handler
 * and then closes the descriptor; the connection object itself owns just the TLS session. Reads go
 * through buffer_, which Fill extends and ReadLine and ReadBytes consume. The waiting loops watch
 * the shared stopping_ flag, which lets Stop join the threads. While threads run, mutex_ guards
 * open_, threads_ and finished_.
 */
#include "platform/testsupport/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <stdexcept>

namespace korvel::test {

LoopbackConnection::LoopbackConnection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

LoopbackConnection::~LoopbackConnection() {
    if (ssl_) {
        // Sends the TLS close notice, so the descriptor must still be open here.
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
    }
}

bool LoopbackConnection::StartTls(SSL_CTX* ctx) {
    if (!buffer_.empty())
        return false; // bytes sent before the handshake would be lost
    SSL* ssl = SSL_new(ctx);
    if (!ssl)
        return false;
    SSL_set_fd(ssl, fd_);
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        return false;
    }
    // Set only after the handshake succeeds; until then reads and writes stay plain.
    ssl_ = ssl;
    return true;
}

std::string LoopbackConnection::PeerSubject() const {
    if (!ssl_)
        return {};
    X509* cert = SSL_get1_peer_certificate(ssl_);
    if (!cert)
        return {};
    char buf[512];
    X509_NAME_oneline(X509_get_subject_name(cert), buf, sizeof buf);
    // The get1 call handed over a reference of its own, which is released here.
    X509_free(cert);
    return buf;
}

// Appends the result of one successful read to buffer_. The time limit starts anew with each call,
// so a line that arrives in pieces can take longer than timeoutMs in all.
bool LoopbackConnection::Fill(int timeoutMs) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!stopping_) {
        // Bytes that OpenSSL has already decrypted no longer show in poll, so they are read
        // without waiting.
        if (!(ssl_ && SSL_pending(ssl_) > 0)) {
            pollfd p{fd_, POLLIN, 0};
            // Short waits let the loop notice a server stop within about 50 ms.
            const int r = poll(&p, 1, 50);
            if (r < 0)
                return false;
            if (r == 0) {
                if (std::chrono::steady_clock::now() > fim)
                    return false;
                continue;
            }
        }
        char buf[16384];
        const int n = ssl_ ? SSL_read(ssl_, buf, sizeof buf) : static_cast<int>(::read(fd_, buf, sizeof buf));
        if (n <= 0) {
            // The record held no application data yet; this is not the end of the stream.
            if (ssl_ && SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ)
                continue;
            return false;
        }
        buffer_.append(buf, static_cast<size_t>(n));
        return true;
    }
    return false;
}

bool LoopbackConnection::ReadLine(std::string& line, int timeoutMs) {
    for (;;) {
        const size_t p = buffer_.find("\r\n");
        if (p != std::string::npos) {
            line = buffer_.substr(0, p);
            // Bytes after the line stay for the next read: "A\r\nB" gives "A" and keeps "B".
            buffer_.erase(0, p + 2);
            return true;
        }
        if (!Fill(timeoutMs))
            return false;
    }
}

bool LoopbackConnection::ReadBytes(std::string& out, size_t n, int timeoutMs) {
    // On failure the bytes received so far stay in buffer_ and out is untouched.
    while (buffer_.size() < n)
        if (!Fill(timeoutMs))
            return false;
    out = buffer_.substr(0, n);
    buffer_.erase(0, n);
    return true;
}

bool LoopbackConnection::Write(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // Either call may take only part of the data, hence the loop. MSG_NOSIGNAL covers plain
        // sockets; SSL_write has no such flag and relies on SIGPIPE being ignored.
        const int n = ssl_ ? SSL_write(ssl_, data.data() + sent, static_cast<int>(data.size() - sent))
                           : static_cast<int>(::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL));
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void LoopbackConnection::WaitForStop() {
    while (!stopping_)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

LoopbackServer::LoopbackServer(std::function<void(LoopbackConnection&)> handler) : handler_(std::move(handler)) {
    // A client that hangs up must not end the test program through a write to its socket.
    static const bool semSigpipe = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)semSigpipe;
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0)
        throw std::runtime_error("test server: no socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in the address is 0, so the system picks a free one, and getsockname writes it back
    // for port_.
    if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 16) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(listen_);
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(a.sin_port);
    // Started last, because Accept uses the listening socket at once.
    acceptor_ = std::thread([this] { Accept(); });
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

void LoopbackServer::Accept() {
    while (!stopping_) {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Held until the new thread is in threads_. That thread needs the same mutex to report
        // itself finished, so its id cannot appear in finished_ first.
        std::lock_guard<std::mutex> lock(mutex_);
        // the threads of connections already served are joined here, so that a long run of requests
        // holds neither their threads nor their descriptors
        for (auto t = threads_.begin(); t != threads_.end();)
            if (std::find(finished_.begin(), finished_.end(), t->get_id()) != finished_.end()) {
                // The thread reported its id as its last step under the mutex, so this join waits
                // only for its exit.
                t->join();
                t = threads_.erase(t);
            } else {
                ++t;
            }
        finished_.clear();
        open_.push_back(fd);
        threads_.emplace_back([this, fd] {
            {
                // The inner scope destroys the connection, and so ends TLS, before the socket is
                // shut down.
                LoopbackConnection c(fd, stopping_);
                try {
                    handler_(c);
                } catch (const std::exception&) {
                    // a broken exchange ends the connection; the test sees what was recorded
                }
            }
            ::shutdown(fd, SHUT_RDWR);
            std::lock_guard<std::mutex> done(mutex_);
            // Each descriptor is closed once: here while the server runs, or by Stop, which closes
            // what is left in open_.
            if (!stopping_) {
                open_.erase(std::find(open_.begin(), open_.end(), fd));
                ::close(fd);
                finished_.push_back(std::this_thread::get_id());
            }
        });
    }
}

void LoopbackServer::Stop() {
    // A second call returns at once, as when the destructor follows an explicit Stop.
    if (stopping_.exchange(true))
        return;
    // With the acceptor gone, no further threads can be added.
    if (acceptor_.joinable())
        acceptor_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Moved out so that the joins run without the mutex, which the ending threads still have
        // to take.
        threads.swap(threads_);
    }
    for (auto& t : threads)
        t.join();
    for (int fd : open_)
        ::close(fd);
    ::close(listen_);
}

SslCtxPtr ServerTlsContext(const std::string& cert, const std::string& key, const std::string& clientCa) {
    SslCtxPtr ctx(SSL_CTX_new(TLS_server_method()));
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx.get(), cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx.get(), key.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("test server: cannot load " + cert);
    if (!clientCa.empty()) {
        if (SSL_CTX_load_verify_locations(ctx.get(), clientCa.c_str(), nullptr) != 1)
            throw std::runtime_error("test server: cannot load " + clientCa);
        // The context takes ownership of the loaded list, whose names are sent to clients as the
        // accepted CAs.
        SSL_CTX_set_client_CA_list(ctx.get(), SSL_load_client_CA_file(clientCa.c_str()));
        SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
    }
    return ctx;
}

} // namespace korvel::test
