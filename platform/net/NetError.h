#pragma once

#include "platform/rtl/Exception.h"

#include <string>

// A failed network request: the library's reason, the HTTP status where there was one, the address
// without credentials and, for a refused status, the body of the answer. Never holds a password.
class ENetError : public Exception {
public:
    ENetError(const std::string& reason, const std::string& url, long status = 0, std::string body = {});

    const std::string& Reason() const noexcept { return reason_; }
    const std::string& Url() const noexcept { return url_; }
    long Status() const noexcept { return status_; }
    const std::string& Body() const noexcept { return body_; }
    std::string ClassName() const override { return "ENetError"; }

private:
    std::string reason_;
    std::string url_;
    long status_;
    std::string body_;
};

// The request ran out of its time.
class ENetTimeout final : public ENetError {
public:
    using ENetError::ENetError;
    std::string ClassName() const override { return "ENetTimeout"; }
};

// The server refused a recipient (RCPT); the message and Body() hold the server's reply.
class ENetRecipientRefused final : public ENetError {
public:
    using ENetError::ENetError;
    std::string ClassName() const override { return "ENetRecipientRefused"; }
};

// The address with any "user:password@" taken out, for messages.
std::string UrlSemCredenciais(const std::string& url);
