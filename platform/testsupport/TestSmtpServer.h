#pragma once

#include "platform/testsupport/LoopbackServer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvel::test {

// An SMTP server on 127.0.0.1 for tests: EHLO, AUTH PLAIN and LOGIN, STARTTLS or implicit TLS,
// scripted refusals, and every message kept whole.
class TestSmtpServer {
public:
    enum class Mode { Plain, StartTls, ImplicitTls };

    struct Message {
        std::string From;
        std::vector<std::string> Recipients; // one per accepted RCPT
        std::string Data;                    // the message as received, dots unstuffed
        std::string LoginUser;
        bool Tls = false;
    };

    explicit TestSmtpServer(Mode mode = Mode::Plain);
    ~TestSmtpServer();

    int Port() const noexcept { return server_->Port(); }
    // A login is accepted only with this user and password (none set: any login is refused).
    void AcceptLogin(const std::string& user, const std::string& password);
    // Scripted refusals: the reply sent to MAIL, to the RCPT of an address, or to DATA.
    void RefuseMail(const std::string& reply);
    void RefuseRecipient(const std::string& address, const std::string& reply);
    void RefuseData(const std::string& reply);

    std::vector<Message> Messages() const;
    // Forgets the messages received so far (benchmarks that send many).
    void Clear();

private:
    void Serve(LoopbackConnection& c);

    Mode mode_;
    SslCtxPtr ctx_;
    mutable std::mutex mutex_;
    std::string user_, password_;
    std::string refuseMail_, refuseData_;
    std::map<std::string, std::string> refuseRcpt_;
    std::vector<Message> messages_;
    std::unique_ptr<LoopbackServer> server_;
};

} // namespace korvel::test
