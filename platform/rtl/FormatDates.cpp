/*
 * Writes dates and times from a pattern and reads them back from text. For output, FormatDateTime
 * decodes the moment once and Emit walks the pattern, calling itself for the patterns of the
 * settings that a letter names. For input, SplitNumbers cuts the text into numbers, ParseDate and
 * ParseTime give them their meaning, and the encoding functions accept or refuse the result. The
 * Try functions report failure as false; on top of them, the StrTo functions throw EConvertError
 * and the Def functions return the given default.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <cctype>
#include <vector>

namespace {

// Pads to two digits, so 7 gives "07"; a value outside 0 to 99 is written whole.
std::string Two(int v) {
    if (v >= 0 && v < 100)
        return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    return std::to_string(v);
}

// The pattern letters are ASCII: compared without the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A moment's parts, decoded once for the whole pattern and the patterns it names.
struct TPartes {
    int y, mo, d, h, mi, s, ms;
};

// Pads on the left and never cuts: 45 with width 3 gives "045".
std::string Zeros(int v, int width) {
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), '0');
    return s;
}

// Only the pattern's side is lowered, so w must be given in lower case. The length test comes
// first to keep f[i + k] within the pattern.
bool StartsNoCase(std::string_view f, size_t i, std::string_view w) {
    if (i + w.size() > f.size())
        return false;
    for (size_t k = 0; k < w.size(); ++k)
        if (Lower(f[i + k]) != w[k])
            return false;
    return true;
}

// Appends to out without clearing it, which lets nested patterns write in place. depth limits the
// nesting: the caller's pattern runs at 0, and at 2 the letters that name another pattern write
// nothing, so a setting that refers to itself cannot recurse forever. dt comes along with its
// parts because the weekday and the time-of-day test need the whole value.
void Emit(std::string& out, std::string_view f, TDateTime dt, const TPartes& t, const TFormatSettings& fs, int depth) {
    const auto [y, mo, d, h, mi, s, ms] = t;
    bool ampm = false;
    {
        // 12-hour clock when the pattern has am/pm or a/p outside quotes
        char q = 0;
        // Needs its own pass because the hour usually stands before the marker, as in "h:nn
        // am/pm". A nested pattern is scanned separately, so its marker does not change the hours
        // of the outer one.
        for (size_t i = 0; i < f.size(); ++i) {
            if (q) {
                if (f[i] == q)
                    q = 0;
            } else if (f[i] == '"' || f[i] == '\'') {
                q = f[i];
            } else if (Lower(f[i]) == 'a' &&
                       (StartsNoCase(f, i, "am/pm") || StartsNoCase(f, i, "a/p") || StartsNoCase(f, i, "ampm"))) {
                ampm = true;
            }
        }
    }
    int hour = h;
    if (ampm) {
        // Hour 0 becomes 12, 13 becomes 1 and 12 stays 12. h keeps the 24-hour value, which the
        // markers below need to tell morning from afternoon.
        hour = h % 12;
        if (hour == 0)
            hour = 12;
    }
    bool lastWasHour = false;
    size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        char lc = Lower(c);
        if (c == '"' || c == '\'') {
            // The text between the quotes is copied as it is. Without a closing quote it runs to
            // the end of the pattern, and i then passes the end and stops the loop.
            size_t j = f.find(c, i + 1);
            if (j == std::string_view::npos)
                j = f.size();
            out.append(f.substr(i + 1, j - i - 1));
            i = j + 1;
            continue;
        }
        // Counts equal letters in either case, so "dD" is a run of 2. The run's length chooses the
        // form of the part.
        size_t run = 1;
        while (i + run < f.size() && Lower(f[i + run]) == lc)
            ++run;
        switch (lc) {
        case 'd':
            if (run == 1)
                out += std::to_string(d);
            else if (run == 2)
                out += Two(d);
            else if (run == 3)
                out += fs.ShortDayNames[DayOfWeek(dt) - 1];
            else if (run == 4)
                out += fs.LongDayNames[DayOfWeek(dt) - 1];
            else if (run == 5 && depth < 2)
                Emit(out, fs.ShortDateFormat, dt, t, fs, depth + 1);
            else if (depth < 2)
                Emit(out, fs.LongDateFormat, dt, t, fs, depth + 1);
            i += run;
            lastWasHour = false;
            continue;
        case 'm':
            // An m straight after the hour means minutes: in "hh:mm" the colon leaves lastWasHour
            // set, so mm gives minutes, while in "dd/mm" it gives the month. Three or more always
            // give a month name.
            if (lastWasHour && run <= 2) {
                out += run == 1 ? std::to_string(mi) : Two(mi);
            } else if (run == 1) {
                out += std::to_string(mo);
            } else if (run == 2) {
                out += Two(mo);
            } else if (run == 3) {
                out += fs.ShortMonthNames[mo - 1];
            } else {
                out += fs.LongMonthNames[mo - 1];
            }
            i += run;
            lastWasHour = false;
            continue;
        case 'y':
            // One or two letters give the last two digits, so 2024 becomes "24"; longer runs give
            // at least four, so 987 becomes "0987".
            out += run <= 2 ? Two(y % 100) : Zeros(y, 4);
            i += run;
            lastWasHour = false;
            continue;
        case 'h':
            out += run == 1 ? std::to_string(hour) : Two(hour);
            i += run;
            lastWasHour = true;
            continue;
        case 'n':
            out += run == 1 ? std::to_string(mi) : Two(mi);
            i += run;
            lastWasHour = false;
            continue;
        case 's':
            out += run == 1 ? std::to_string(s) : Two(s);
            i += run;
            lastWasHour = false;
            continue;
        case 'z':
            // With 45 milliseconds, "zzz" gives "045" but "z" gives "45".
            out += run >= 3 ? Zeros(ms, 3) : std::to_string(ms);
            i += run;
            continue;
        case 't':
            if (depth < 2)
                Emit(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, t, fs, depth + 1);
            i += run;
            continue;
        case 'c':
            if (depth < 2) {
                Emit(out, fs.ShortDateFormat, dt, t, fs, depth + 1);
                if (TimeOf(dt).Val != 0) {
                    out += ' ';
                    Emit(out, fs.LongTimeFormat, dt, t, fs, depth + 1);
                }
            }
            // Takes one letter whatever the run, unlike the cases above.
            i += 1;
            continue;
        case 'a':
            // The case of the marker's first letter decides the case of the result: at 15 hours
            // "AM/PM" gives "PM" and "a/p" gives "p". "ampm" takes its text from the settings
            // instead, and an a that starts none of the three is copied.
            if (StartsNoCase(f, i, "am/pm")) {
                if (f[i] == 'A')
                    out += h < 12 ? "AM" : "PM";
                else
                    out += h < 12 ? "am" : "pm";
                i += 5;
                continue;
            }
            if (StartsNoCase(f, i, "a/p")) {
                out += f[i] == 'A' ? (h < 12 ? 'A' : 'P') : (h < 12 ? 'a' : 'p');
                i += 3;
                continue;
            }
            if (StartsNoCase(f, i, "ampm")) {
                out += h < 12 ? fs.TimeAMString : fs.TimePMString;
                i += 4;
                continue;
            }
            out += c;
            ++i;
            continue;
        case '/':
            // Stands for the separator of the settings; a literal slash must be quoted in the
            // pattern.
            out += fs.DateSeparator;
            ++i;
            continue;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            continue;
        default:
            out += c;
            ++i;
            continue;
        }
    }
}

// Numbers of a date or time text, with the separators given.
bool SplitNumbers(std::string_view s, std::string_view seps, std::vector<int>& parts, std::vector<int>& widths) {
    size_t i = 0;
    while (i < s.size()) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        int v = 0, w = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            // Digits after the ninth still count in the width but no longer change the value,
            // which keeps v at 999999999 or less and prevents int overflow.
            if (w < 9)
                v = v * 10 + (s[i] - '0');
            ++i;
            ++w;
        }
        parts.push_back(v);
        widths.push_back(w);
        if (i < s.size()) {
            if (seps.find(s[i]) == std::string_view::npos)
                return false;
            ++i;
            // A separator must be followed by a number, so "12/" fails here, and "1//2" fails at
            // the digit test on the next turn.
            if (i == s.size())
                return false;
        }
    }
    return !parts.empty();
}

// Order of day, month and year in the short date format ("dmy", "mdy", "ymd").
std::string DateOrder(const TFormatSettings& fs) {
    // Keeps the first occurrence of each letter: "mm/dd/yyyy" gives "mdy". A format lacking one of
    // the three falls back to "dmy", so callers can always index three letters.
    std::string order;
    for (char c : fs.ShortDateFormat) {
        char lc = Lower(c);
        if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos)
            order += lc;
    }
    return order.size() == 3 ? order : "dmy";
}

bool ParseDate(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
    std::string t = Trim(text);
    std::vector<int> p, w;
    std::string seps(1, fs.DateSeparator);
    if (!SplitNumbers(t, seps, p, w) || p.size() < 2 || p.size() > 3)
        return false;
    std::string order = DateOrder(fs);
    int y = 0, m = 0, d = 0;
    if (p.size() == 3) {
        // The k-th number goes to the k-th letter of the order: with "dmy", 5/3/24 gives day 5,
        // month 3 and year 24.
        for (size_t k = 0; k < 3; ++k) {
            (order[k] == 'd' ? d : order[k] == 'm' ? m : y) = p[k];
        }
        size_t yi = order.find('y');
        // The digits typed decide, not the value: "24" is completed with a century, while "0024"
        // stays year 24.
        if (w[yi] <= 2) {
            // two-digit years: within 50 years around the current one
            int cur = YearOf(Date());
            // The result lies from cur - 49 to cur + 50. With 2025 as the current year, 80 first
            // becomes 2080, is above 2075 and ends as 1980; in 2060, 05 becomes 2005, is not above
            // 2010 and ends as 2105.
            int century = cur / 100 * 100;
            y += century;
            if (y > cur + 50)
                y -= 100;
            else if (y <= cur - 50)
                y += 100;
        }
    } else {
        // Two numbers are a day and a month of the current year, in the order of the format: with
        // "mdy", 3/5 is the fifth of March.
        y = YearOf(Date());
        bool dayFirst = order.find('d') < order.find('m');
        (dayFirst ? d : m) = p[0];
        (dayFirst ? m : d) = p[1];
    }
    // No range is checked before this point, so an impossible day or month depends on this call's
    // answer.
    return TryEncodeDate(y, m, d, out);
}

bool ParseTime(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
    std::string t = Trim(text);
    // -1 means no marker, 0 is AM and 1 is PM.
    int pm = -1;
    std::string up = UpperCase(t);
    for (auto [word, isPm] : {std::pair<std::string_view, int>{"AM", 0}, {"PM", 1}}) {
        if (EndsStr(word, up)) {
            pm = isPm;
            t = Trim(t.substr(0, t.size() - word.size()));
            break;
        }
    }
    std::vector<int> p, w;
    std::string seps(1, fs.TimeSeparator);
    // A point separates as well as the time separator, so "10:20:30.250" splits into four numbers,
    // the last being the milliseconds.
    seps += '.';
    if (!SplitNumbers(t, seps, p, w) || p.size() < 1 || p.size() > 4)
        return false;
    // A lone number is too vague for a time: "10" is refused, but "10 PM" is accepted.
    if (p.size() == 1 && pm < 0)
        return false;
    int h = p[0], mi = p.size() > 1 ? p[1] : 0, s = p.size() > 2 ? p[2] : 0, ms = p.size() > 3 ? p[3] : 0;
    if (pm >= 0) {
        if (h < 1 || h > 12)
            return false;
        // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives
        // 12 and 3 PM gives 15.
        h = h % 12 + (pm ? 12 : 0);
    }
    return TryEncodeTime(h, mi, s, ms, out);
}

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime dt, const TFormatSettings& fs) {
    std::string out;
    TPartes t;
    DecodeDateTime(dt, t.y, t.mo, t.d, t.h, t.mi, t.s, t.ms);
    // An empty pattern counts as "c", the short date with the time when there is one.
    Emit(out, format.empty() ? std::string_view("c") : format, dt, t, fs, 0);
    return out;
}

std::string DateToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, dt, fs);
}
std::string TimeToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, dt, fs);
}
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs) {
    return FormatDateTime("c", dt, fs);
}

bool TryStrToDate(std::string_view s, TDateTime& out, const TFormatSettings& fs) {
    return ParseDate(s, out, fs);
}
bool TryStrToTime(std::string_view s, TDateTime& out, const TFormatSettings& fs) {
    return ParseTime(s, out, fs);
}

bool TryStrToDateTime(std::string_view s, TDateTime& out, const TFormatSettings& fs) {
    std::string t = Trim(s);
    // Splits at the first space only, so in "1/2/2024 10:30 PM" the marker stays with the time.
    size_t sp = t.find(' ');
    TDateTime d, tm;
    if (sp == std::string::npos) {
        // A text without a space may be either one; the date is tried first, then the time.
        if (ParseDate(t, d, fs)) {
            out = d;
            return true;
        }
        if (ParseTime(t, tm, fs)) {
            out = tm;
            return true;
        }
        return false;
    }
    if (!ParseDate(t.substr(0, sp), d, fs) || !ParseTime(t.substr(sp + 1), tm, fs))
        return false;
    // In a negative TDateTime the fraction still counts the time forward from midnight, so it is
    // subtracted: day -2 at 6:00 (0.25) is -2.25, not -1.75.
    out = d.Val < 0 ? d.Val - tm.Val : d.Val + tm.Val;
    return true;
}

TDateTime StrToDate(std::string_view s, const TFormatSettings& fs) {
    TDateTime r;
    // The message quotes the text as it was received, before trimming.
    if (!TryStrToDate(s, r, fs))
        throw EConvertError("'" + std::string(s) + "' is not a valid date");
    return r;
}

TDateTime StrToTime(std::string_view s, const TFormatSettings& fs) {
    TDateTime r;
    if (!TryStrToTime(s, r, fs))
        throw EConvertError("'" + std::string(s) + "' is not a valid time");
    return r;
}

TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs) {
    TDateTime r;
    if (!TryStrToDateTime(s, r, fs))
        throw EConvertError("'" + std::string(s) + "' is not a valid date and time");
    return r;
}

TDateTime StrToDateDef(std::string_view s, TDateTime def, const TFormatSettings& fs) {
    TDateTime r;
    return TryStrToDate(s, r, fs) ? r : def;
}

TDateTime StrToDateTimeDef(std::string_view s, TDateTime def, const TFormatSettings& fs) {
    TDateTime r;
    return TryStrToDateTime(s, r, fs) ? r : def;
}
