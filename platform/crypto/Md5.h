#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// MD5 (RFC 1321) over raw bytes. Texts are digested on the bytes the caller hands in;
// callers convert to Windows-1252 first where the 8-bit form is wanted.

using TMd5Digest = std::array<std::uint8_t, 16>;

// Incremental digest: Update as often as needed, then Final. Final resets the state,
// so the object can digest the next message.
class TMd5 {
public:
    TMd5();
    ~TMd5();
    TMd5(const TMd5&) = delete;
    TMd5& operator=(const TMd5&) = delete;

    void Reset();
    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    TMd5Digest Final();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

TMd5Digest Md5Of(std::string_view bytes);
TMd5Digest Md5Of(const void* data, std::size_t size);

// Digest of a file's bytes read in blocks of blockSize (at least 1); throws ECryptoError when the file
// cannot be opened or read, is no regular file or holds more than limit bytes.
TMd5Digest Md5OfFile(const std::string& path, std::uint64_t limit, std::size_t blockSize = 32768);

// 32 upper-case hexadecimal digits, first byte first.
std::string Md5ToHex(const TMd5Digest& digest);

// Md5ToHex(Md5Of(bytes)).
std::string Md5Hex(std::string_view bytes);
