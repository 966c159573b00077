#include "signing/exports/ExportText.h"

#include "platform/rtl/Encoding.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kHeader = sizeof(std::uint32_t);

char* Allocate(const char* bytes, std::size_t size) noexcept {
    auto* block = static_cast<char*>(std::malloc(kHeader + size + 1));
    if (block == nullptr)
        return nullptr;
    auto length = static_cast<std::uint32_t>(size);
    std::memcpy(block, &length, kHeader);
    std::memcpy(block + kHeader, bytes, size);
    block[kHeader + size] = '\0';
    return block + kHeader;
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

std::string ExportArg(const char* ansi) {
    if (ansi == nullptr)
        return {};
    std::string bytes(ansi);
    return IsAscii(bytes) ? bytes : Win1252ToUtf8(bytes);
}

char* ExportResult(const std::string& utf8) noexcept {
    try {
        if (IsAscii(utf8))
            return Allocate(utf8.data(), utf8.size());
        std::string ansi = Utf8ToWin1252(utf8);
        return Allocate(ansi.data(), ansi.size());
    } catch (const std::exception&) {
        // The conversion itself failed: hand back the text as it is rather than nothing.
        return Allocate(utf8.data(), utf8.size());
    }
}

void ReleaseExportResult(char* result) noexcept {
    if (result != nullptr)
        std::free(result - kHeader);
}
