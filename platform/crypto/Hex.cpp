/*
 * Converts between raw bytes and hexadecimal text, and reports malformed text as an empty optional
 * rather than an exception.
 */
#include "platform/crypto/Hex.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string BytesToHex(const void* data, std::size_t size) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string hex(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        // The byte 0xAF gives 'A' from its high half (10) and 'F' from its low half (15).
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return hex;
}

std::string BytesToHex(std::string_view bytes) {
    return BytesToHex(bytes.data(), bytes.size());
}

std::optional<std::string> HexToBytes(std::string_view hex) {
    // Empty text passes this test and gives an empty string, not nullopt.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int high = HexValue(hex[2 * i]);
        int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For "4f", high is 4 and low is 15, which join to 0x4F.
        bytes[i] = static_cast<char>((high << 4) | low);
    }
    return bytes;
}
