/*
 * Converts between bytes and Base64 text by regrouping bits, three bytes to four characters and
 * back. Both directions use the one alphabet string; decoding uses a reverse table derived from it
 * at compile time.
 */
#include "platform/rtl/Base64.h"

#include "platform/rtl/Exception.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 outside the alphabet.
constexpr std::array<signed char, 256> kValues = [] {
    std::array<signed char, 256> v{};
    v.fill(-1);
    for (int i = 0; i < 64; ++i)
        v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return v;
}();

int Value(char c) {
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    return kValues[static_cast<unsigned char>(c)];
}

} // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest) {
        // The missing bytes count as zero bits. The single byte "M" (77) gives indexes 19 and 16,
        // so "TQ==".
        uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string DecodeBase64(std::string_view text) {
    // An upper bound that also covers an incomplete last group; the string is cut to the bytes
    // written at the end.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t n = 0;
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
            continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        int v = Value(c);
        // Once "=" has been seen, only blanks, line breaks and more "=" may follow.
        if (v < 0 || padding)
            throw EConvertError("Texto Base64 inválido");
        // Old bits fall off the top of the unsigned accumulator; only the lowest ones, counted by
        // bits, are still to be written.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[n++] = static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    out.resize(n);
    return out;
}
