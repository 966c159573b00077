/*
 * Computes a reflected CRC-16 byte by byte from a 256-entry table built at compile time, so no
 * start-up code has to run before the first lookup.
 */
#include "platform/rtl/Crc16.h"

#include <array>

namespace {

constexpr std::array<uint16_t, 256> kTabela = [] {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        // Eight shifts use up one byte, lowest bit first.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}();

} // namespace

uint16_t Crc16Arc(std::string_view bytes) {
    uint16_t crc = 0;
    for (unsigned char b : bytes)
        crc = static_cast<uint16_t>((crc >> 8) ^ kTabela[(crc ^ b) & 0xFF]);
    return crc;
}
