// Windows-1252 and UTF-8 conversions: the input read both as 8-bit bytes and as UTF-8.

#include "platform/rtl/Encoding.h"
#include "platform/testsupport/FuzzChecks.h"

using namespace korvel::fuzz;

namespace {

// Well-formed UTF-8 by the byte ranges of RFC 3629 (no overlong forms, no surrogates, nothing past
// U+10FFFF); also counts the characters.
bool WellFormed(std::string_view s, std::size_t& characters) {
    // Counts from zero on each call. After a false result the count covers just the characters
    // before the malformed one, so it is of use only with a true result.
    characters = 0;
    // The bounds test comes first, so a sequence cut off by the end of the input fails without
    // reading past it. The casts matter where char is signed and 0x80 would compare as negative.
    auto in = [&](std::size_t i, unsigned lo, unsigned hi) {
        return i < s.size() && static_cast<unsigned char>(s[i]) >= lo && static_cast<unsigned char>(s[i]) <= hi;
    };
    for (std::size_t i = 0; i < s.size(); ++characters) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            i += 1;
        } else if (c >= 0xC2 && c <= 0xDF && in(i + 1, 0x80, 0xBF)) {
            // Lead bytes start at C2 because C0 and C1 could only spell values below 0x80, which
            // fit in one byte.
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF && in(i + 1, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF) &&
                   in(i + 2, 0x80, 0xBF)) {
            // After E0 the second byte starts at A0, as anything lower spells a value below
            // U+0800; after ED it ends at 9F, as ED A0 80 would be the surrogate U+D800.
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4 && in(i + 1, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF) &&
                   in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF)) {
            // After F0 the second byte starts at 90, as lower ones spell values below U+10000;
            // after F4 it ends at 8F, as F4 90 80 80 would be U+110000.
            i += 4;
        } else {
            // Stray continuation bytes, the leads C0, C1 and F5 to FF, and incomplete sequences
            // end up here.
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = AsText(data, size);
    OwnErrorsOnly("Win1252ToUtf8", [&] {
        const std::string utf8 = Win1252ToUtf8(input);
        Check(IsValidUtf8(utf8), "Win1252ToUtf8 gave malformed UTF-8");
        Check(Utf8ToWin1252(utf8) == input, "Windows-1252 bytes did not come back from UTF-8");
    });
    OwnErrorsOnly("Utf8ToWin1252", [&] {
        std::size_t characters = 0;
        const bool valid = WellFormed(input, characters);
        Check(IsValidUtf8(input) == valid,
              valid ? "IsValidUtf8 refused well-formed UTF-8" : "IsValidUtf8 accepted malformed UTF-8");
        // Malformed input is converted too; just the length check needs valid text, since the
        // count means nothing otherwise.
        const std::string bytes = Utf8ToWin1252(input);
        if (valid)
            Check(bytes.size() == characters, "Utf8ToWin1252 did not give one byte per character");
        Check(Utf8ToWin1252(Win1252ToUtf8(bytes)) == bytes, "Utf8ToWin1252 gave bytes that do not come back");
    });
    return 0;
}
