#pragma once

#include <string>
#include <vector>

enum class TSmtpSecurity { None, ImplicitTls, StartTls };

struct TMailAddress {
    std::string Address;
    std::string Name; // display name, may be empty
};

struct TMailAttachment {
    std::string FileName; // the name the receiver sees
    std::string Bytes;    // the content, or empty to read Path
    std::string Path;
};

struct TMailMessage {
    TMailAddress From;
    std::vector<TMailAddress> To;
    std::vector<TMailAddress> Cc;
    std::vector<TMailAddress> Bcc; // receives the mail, never written into its headers
    std::string Subject;
    std::string Body; // UTF-8
    bool Html = false;
    std::string PlainBody; // with Html: the plain alternative (multipart/alternative, plain first)
    std::vector<TMailAttachment> Attachments;
};

// Sends over SMTP; a refused login or sender, or a dropped connection, raises ENetError with the
// server's reply, a refused recipient ENetRecipientRefused. Peers and host names of TLS connections are always
// verified.
class TSmtpClient {
public:
    std::string Host;
    int Port = 25;
    TSmtpSecurity Security = TSmtpSecurity::None;
    std::string User; // empty: no login
    std::string Password;
    std::string CaFile; // in place of the system's store
    long TimeoutMs = 0;

    void Send(const TMailMessage& message) const;
};

// RFC 2047 form of a header text ("=?UTF-8?B?...?="), the text itself when it is plain ASCII.
std::string MailHeaderText(const std::string& utf8);
