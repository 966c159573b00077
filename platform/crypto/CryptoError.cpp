/*
 * Drains the calling thread's OpenSSL error queue, oldest entry first, into newline-separated text
 * and appends that text to the caller's context in the ECryptoError it throws.
 */
#include "platform/crypto/CryptoError.h"

#include <openssl/err.h>

std::string TakeOpenSslErrors() {
    std::string text;
    char line[256];
    while (unsigned long code = ERR_get_error()) {
        ERR_error_string_n(code, line, sizeof line);
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

void ThrowOpenSslError(const std::string& context) {
    std::string detail = TakeOpenSslErrors();
    throw ECryptoError(detail.empty() ? context : context + ": " + detail);
}
