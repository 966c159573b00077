/*
 * Runs one SMTP session per connection: Serve greets, then reads a command line and replies, until
 * QUIT, a lost connection or a failed TLS handshake. One Message gathers the login, sender and
 * recipients as the commands arrive, and DATA stores a copy of it in messages_. Tests set the
 * login and refusals and read the messages from their own thread, so mutex_ guards all of these.
 */
#include "platform/testsupport/TestSmtpServer.h"

#include "platform/testsupport/TestCertificates.h"

#include <openssl/evp.h>
#include <strings.h>

namespace korvel::test {

namespace {

// EVP_DecodeBlock yields three bytes for every four characters and counts padding as zero bytes,
// so one byte is cut for each trailing "=": "YWI=" decodes to 3 bytes, less 1, "ab". Invalid text
// gives an empty string.
std::string DecodeB64(const std::string& s) {
    std::string out(s.size() / 4 * 3 + 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    if (n < 0)
        return {};
    out.resize(static_cast<size_t>(n));
    size_t pad = 0;
    for (size_t i = s.size(); i > 0 && s[i - 1] == '='; --i)
        ++pad;
    out.resize(out.size() - pad);
    return out;
}

// Compares only the command's own length, without case, so arguments may follow it.
bool Starts(const std::string& line, const char* cmd) {
    return strncasecmp(line.c_str(), cmd, strlen(cmd)) == 0;
}

// Looks for b only after a: "MAIL FROM:<x> SIZE=9" gives "x". The result is empty when either mark
// is missing, and also for "<>".
std::string Between(const std::string& s, char a, char b) {
    const size_t p = s.find(a), q = s.find(b, p == std::string::npos ? 0 : p + 1);
    return p == std::string::npos || q == std::string::npos ? std::string() : s.substr(p + 1, q - p - 1);
}

} // namespace

TestSmtpServer::TestSmtpServer(Mode mode) : mode_(mode) {
    if (mode != Mode::Plain) {
        const auto& c = TestCertificates::Get();
        ctx_ = ServerTlsContext(c.ServerCert, c.ServerKey);
    }
    server_ = std::make_unique<LoopbackServer>([this](LoopbackConnection& c) { Serve(c); });
}

// Ends the serving while the members Serve uses still exist.
TestSmtpServer::~TestSmtpServer() {
    server_->Stop();
}

// Replaces the earlier pair; an empty user refuses every login again.
void TestSmtpServer::AcceptLogin(const std::string& user, const std::string& password) {
    std::lock_guard<std::mutex> lock(mutex_);
    user_ = user;
    password_ = password;
}

void TestSmtpServer::RefuseMail(const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuseMail_ = reply;
}

// The address must match exactly, case included. The entry stays for the server's life: another
// call for the address only changes its reply.
void TestSmtpServer::RefuseRecipient(const std::string& address, const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuseRcpt_[address] = reply;
}

void TestSmtpServer::RefuseData(const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuseData_ = reply;
}

std::vector<TestSmtpServer::Message> TestSmtpServer::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void TestSmtpServer::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

void TestSmtpServer::Serve(LoopbackConnection& c) {
    if (mode_ == Mode::ImplicitTls && !c.StartTls(ctx_.get()))
        return;
    if (!c.Write("220 teste ESMTP\r\n"))
        return;
    // Lives as long as the connection, so one login marks every message sent after it.
    Message m;
    std::string line;
    // Takes mutex_ itself, so a caller must not hold it. A refused login leaves LoginUser as it
    // was.
    auto login = [&](const std::string& user, const std::string& pass) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!user_.empty() && user == user_ && pass == password_) {
            m.LoginUser = user;
            return c.Write("235 2.7.0 Autenticado\r\n");
        }
        return c.Write("535 5.7.8 Autenticacao recusada\r\n");
    };
    while (c.ReadLine(line)) {
        if (Starts(line, "EHLO") || Starts(line, "HELO")) {
            std::string r = "250-teste\r\n250-AUTH PLAIN LOGIN\r\n";
            // Offered only until TLS is on, so the EHLO a client repeats after the handshake no
            // longer lists it.
            if (mode_ == Mode::StartTls && !c.Tls())
                r += "250-STARTTLS\r\n";
            c.Write(r + "250 8BITMIME\r\n");
        } else if (Starts(line, "STARTTLS") && mode_ == Mode::StartTls && !c.Tls()) {
            // This reply still goes out in plain text; the client starts the handshake once it has
            // read it.
            c.Write("220 2.0.0 Pronto\r\n");
            if (!c.StartTls(ctx_.get()))
                return;
        } else if (Starts(line, "AUTH PLAIN")) {
            // "AUTH PLAIN" and a space take 11 characters; credentials not sent on the same line
            // are asked for with a 334.
            std::string b64 = line.size() > 11 ? line.substr(11) : std::string();
            if (b64.empty()) {
                c.Write("334 \r\n");
                if (!c.ReadLine(b64))
                    return;
            }
            const std::string d = DecodeB64(b64);
            // PLAIN separates an identity, the user and the password with NULs, and the identity
            // is ignored here. For "\0user\0pw" p is 0 and q is 5, which gives "user" and "pw".
            const size_t p = d.find('\0'), q = d.find('\0', p + 1);
            if (p == std::string::npos || q == std::string::npos)
                c.Write("501 5.5.2 Formato invalido\r\n");
            else
                login(d.substr(p + 1, q - p - 1), d.substr(q + 1));
        } else if (Starts(line, "AUTH LOGIN")) {
            // The user and the password come on lines of their own, each in base64 and each after
            // a 334 prompt.
            std::string u, p;
            c.Write("334 VXNlcm5hbWU6\r\n");
            if (!c.ReadLine(u))
                return;
            c.Write("334 UGFzc3dvcmQ6\r\n");
            if (!c.ReadLine(p))
                return;
            login(DecodeB64(u), DecodeB64(p));
        } else if (Starts(line, "MAIL FROM:")) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!refuseMail_.empty()) {
                c.Write(refuseMail_ + "\r\n");
                continue;
            }
            m.From = Between(line, '<', '>');
            // Keeps a second message on the same connection from inheriting the first one's
            // recipients.
            m.Recipients.clear();
            m.Tls = c.Tls();
            c.Write("250 2.1.0 Ok\r\n");
        } else if (Starts(line, "RCPT TO:")) {
            const std::string a = Between(line, '<', '>');
            std::lock_guard<std::mutex> lock(mutex_);
            // A refused address is left out of the message, and the session goes on with the
            // others.
            if (auto it = refuseRcpt_.find(a); it != refuseRcpt_.end()) {
                c.Write(it->second + "\r\n");
                continue;
            }
            m.Recipients.push_back(a);
            c.Write("250 2.1.5 Ok\r\n");
        } else if (Starts(line, "DATA")) {
            {
                // Held for the check only: reading the data waits on the client, and keeping the
                // lock would block other sessions and the test.
                std::lock_guard<std::mutex> lock(mutex_);
                if (!refuseData_.empty()) {
                    c.Write(refuseData_ + "\r\n");
                    continue;
                }
            }
            c.Write("354 Fim com <CRLF>.<CRLF>\r\n");
            std::string data;
            // A lone dot ends the data. A line that starts with two dots loses one, so "..a" is
            // kept as ".a".
            while (c.ReadLine(line) && line != ".")
                data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
            m.Data = data;
            {
                // Stored before the reply, so a client that has read the 250 finds its message in
                // Messages().
                std::lock_guard<std::mutex> lock(mutex_);
                messages_.push_back(m);
            }
            c.Write("250 2.0.0 Aceita\r\n");
        } else if (Starts(line, "RSET") || Starts(line, "NOOP")) {
            c.Write("250 2.0.0 Ok\r\n");
        } else if (Starts(line, "QUIT")) {
            c.Write("221 2.0.0 Tchau\r\n");
            return;
        } else {
            c.Write("502 5.5.2 Comando desconhecido\r\n");
        }
    }
}

} // namespace korvel::test
