/*
 * Converts export texts both ways, passing pure ASCII through unchanged because its bytes match in
 * both encodings.
 */
#include "platform/rtl/ExportText.h"

#include "platform/rtl/Encoding.h"

namespace {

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

std::string ExportResultBytes(const std::string& utf8) noexcept {
    if (IsAscii(utf8))
        return utf8;
    // The function is noexcept, so an exception escaping from here would end the program.
    try {
        return Utf8ToWin1252(utf8);
    } catch (const std::exception&) {
        return utf8;
    }
}
