/*
 * Turns UTF-8 results into malloc blocks of which the caller sees only the text. Allocate puts the
 * length kHeader bytes ahead of the returned pointer and ReleaseExportResult steps back by as much
 * before freeing, so the two must change together.
 */
#include "signing/exports/ExportText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kHeader = sizeof(std::uint32_t);

char* Allocate(const char* bytes, std::size_t size) noexcept {
    auto* block = static_cast<char*>(std::malloc(kHeader + size + 1));
    if (block == nullptr)
        return nullptr;
    // Counts neither itself nor the zero byte: "OK" stores 2 in a block of 7 bytes.
    auto length = static_cast<std::uint32_t>(size);
    std::memcpy(block, &length, kHeader);
    std::memcpy(block + kHeader, bytes, size);
    block[kHeader + size] = '\0';
    return block + kHeader;
}

} // namespace

char* ExportResult(const std::string& utf8) noexcept {
    try {
        std::string ansi = ExportResultBytes(utf8);
        return Allocate(ansi.data(), ansi.size());
    } catch (const std::exception&) {
        return nullptr; // out of memory
    }
}

void ReleaseExportResult(char* result) noexcept {
    if (result != nullptr)
        std::free(result - kHeader);
}
