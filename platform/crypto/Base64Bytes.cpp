/*
 * Converts raw bytes to Base64 text and back with OpenSSL's block functions, which work on whole
 * four-character groups; the decoder therefore strips blanks and checks length and padding before
 * its call.
 */
#include "platform/crypto/Base64Bytes.h"

#include <openssl/evp.h>

std::string EncodeBase64Bytes(std::string_view bytes) {
    // Four characters for each started group of three bytes, so 4 bytes give 8. EVP_EncodeBlock
    // also writes a zero byte, which lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                              reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(len));
    return text;
}

std::optional<std::string> DecodeBase64Bytes(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            clean += c;
    if (clean.size() % 4 != 0)
        return std::nullopt;
    // Padding only closes the last group, with one or two '='; EVP_DecodeBlock would take any '=' for 'A'.
    const std::size_t data = clean.find('=');
    const std::size_t padding = data == std::string::npos ? 0 : clean.size() - data;
    if (padding > 2 || (padding > 0 && clean.find_first_not_of('=', data) != std::string::npos))
        return std::nullopt;
    // Room for full groups: "QQ==" decodes to 3 bytes, and dropping its 2 padding bytes leaves
    // "A".
    std::string bytes(3 * (clean.size() / 4), '\0');
    int len = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                              reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (len < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the '=' padding as zero bytes.
    bytes.resize(static_cast<std::size_t>(len) - padding);
    return bytes;
}
