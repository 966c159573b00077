/*
 * Draws 32-bit values from OpenSSL until one falls below four whole ranges, so that the remainder
 * favours no id.
 */
#include "signing/SessionId.h"

#include <openssl/rand.h>

#include <cstdint>

int SorteiaIdSessao() noexcept {
    constexpr std::uint32_t range = 999999999;
    // 4 * 999999999 = 3999999996; remainders of the values from there up would make low ids more
    // frequent.
    constexpr std::uint32_t limit = (UINT32_MAX / range) * range; // rejects the uneven top
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint32_t value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
            return 0;
        if (value < limit)
            return static_cast<int>(value % range);
    }
    return 0;
}
