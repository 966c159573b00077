/*
 * Runs zlib's crc32 over memory or a whole file in pieces; each piece starts from the previous
 * result, so split input gives the same value as whole input.
 */
#include "platform/rtl/Crc32.h"

#include "platform/rtl/Exception.h"

#include <zlib.h>

#include <fstream>

uint32_t Crc32(std::string_view bytes, uint32_t previous) {
    uLong crc = previous;
    const Bytef* p = reinterpret_cast<const Bytef*>(bytes.data());
    size_t left = bytes.size();
    while (left > 0) {
        // zlib takes the length as a uInt, so longer views go in 1 GiB chunks.
        uInt chunk = left > (1u << 30) ? (1u << 30) : static_cast<uInt>(left);
        crc = crc32(crc, p, chunk);
        p += chunk;
        left -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

uint32_t Crc32File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EFOpenError("Cannot open file \"" + path + "\"");
    uint32_t crc = 0;
    char buf[65536];
    while (in) {
        in.read(buf, sizeof buf);
        crc = Crc32(std::string_view(buf, static_cast<size_t>(in.gcount())), crc);
    }
    return crc;
}
