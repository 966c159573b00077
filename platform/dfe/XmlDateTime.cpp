/*
 * Parses by fixed character position: date in 0-9, 'T' at 10, time in 11-18, then an optional
 * fraction and zone. TryXmlToDateTime does the checking, the Def form turns its failure into 0,
 * and XmlDateTimeZone finds the zone with the same helpers. DateTimeToXml is the writing side.
 */
#include "platform/dfe/XmlDateTime.h"

#include <fmt/format.h>

namespace {

// Takes exactly len digits, with no sign or blank; on failure out may hold a partial value, so
// callers discard it.
bool Number(std::string_view s, size_t pos, size_t len, int& out) {
    if (pos + len > s.size())
        return false;
    out = 0;
    for (size_t i = pos; i < pos + len; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Position where the zone starts after the time (and its fraction), or npos when the rest is malformed.
size_t ZoneStart(std::string_view s) {
    // Returning the size makes the caller's substr an empty zone instead of going out of range.
    if (s.size() <= 19)
        return s.size();
    size_t p = 19;
    if (s[p] == '.') {
        ++p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9')
            ++p;
    }
    return p;
}

bool ValidZone(std::string_view zone) {
    int h = 0, m = 0;
    return zone.empty() || zone == "Z" ||
           (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' && Number(zone, 1, 2, h) &&
            Number(zone, 4, 2, m) && h <= 14 && m < 60);
}

} // namespace

bool TryXmlToDateTime(std::string_view s, TDateTime& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // The length test stands before s[4] and s[7], so a short text is refused before they are
    // read.
    if (!Number(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Number(s, 5, 2, mo) || s[7] != '-' ||
        !Number(s, 8, 2, d))
        return false;
    if (s.size() == 10)
        return TryEncodeDate(y, mo, d, out);
    if (s[10] != 'T' || !Number(s, 11, 2, h) || s.size() < 19 || s[13] != ':' || !Number(s, 14, 2, mi) ||
        s[16] != ':' || !Number(s, 17, 2, se))
        return false;
    if (!ValidZone(s.substr(ZoneStart(s))))
        return false;
    return TryEncodeDateTime(y, mo, d, h, mi, se, 0, out);
}

TDateTime XmlToDateTimeDef(std::string_view text) {
    TDateTime value;
    return TryXmlToDateTime(text, value) ? value : TDateTime();
}

std::string XmlDateTimeZone(std::string_view text) {
    if (text.size() <= 19)
        return "";
    std::string_view zone = text.substr(ZoneStart(text));
    return ValidZone(zone) ? std::string(zone) : std::string();
}

// Milliseconds are dropped and the zone is appended unchecked.
std::string DateTimeToXml(TDateTime value, std::string_view zone) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}", y, mo, d, h, mi, s, zone);
}
