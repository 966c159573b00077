// Number, currency and date parsing with the workstation's settings: the checking and the raising
// forms agree, and what parses prints and parses back to the same value.

#include "platform/rtl/Format.h"
#include "platform/testsupport/FuzzChecks.h"

#include <cmath>

using namespace korvel::fuzz;

namespace {

// Runs both forms on the same text and requires them to succeed or fail together: where
// TryStrToInt gives false, StrToInt has to raise. The parsed value and the outcome go back through
// the references, so that the caller can go on to its print-and-parse check.
template <typename T, typename Try, typename Raise>
void Agree(const char* routine, std::string_view text, Try tryParse, Raise raise, T& value, bool& parsed) {
    parsed = tryParse(text, value);
    T raised{};
    // The result of OwnErrorsOnly stands for "raise returned normally", which is what makes it
    // comparable with the flag of the Try form.
    const bool ok = OwnErrorsOnly(routine, [&] { raised = raise(text); });
    Check(ok == parsed, std::string(routine) + " and its Try form disagree on \"" + std::string(text) + "\"");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    bool parsed = false;

    // The same text goes through each parser in turn. Each call of Agree overwrites parsed, so a
    // check that depends on it has to stand before the next call.
    int i = 0;
    Agree<int>(
        "StrToInt", text, [](std::string_view s, int& v) { return TryStrToInt(s, v); },
        [](std::string_view s) { return StrToInt(s); }, i, parsed);
    if (parsed)
        Check(StrToInt(IntToStr(i)) == i, "an integer did not print and parse back");

    int64_t i64 = 0;
    Agree<int64_t>(
        "StrToInt64", text, [](std::string_view s, int64_t& v) { return TryStrToInt64(s, v); },
        [](std::string_view s) { return StrToInt64(s); }, i64, parsed);
    if (parsed)
        Check(StrToInt64(IntToStr(i64)) == i64, "a 64-bit integer did not print and parse back");

    Currency c;
    Agree<Currency>(
        "StrToCurr", text, [](std::string_view s, Currency& v) { return TryStrToCurr(s, v); },
        [](std::string_view s) { return StrToCurr(s); }, c, parsed);
    if (parsed)
        Check(StrToCurr(CurrToStr(c)) == c, "a currency value did not print and parse back: " + CurrToStr(c));

    double d = 0;
    Agree<double>(
        "StrToFloat", text, [](std::string_view s, double& v) { return TryStrToFloat(s, v); },
        [](std::string_view s) { return StrToFloat(s); }, d, parsed);
    // An infinity or NaN has to stay out: the difference below would be NaN, and a comparison with
    // NaN is false even when the value came back unchanged.
    if (parsed && std::isfinite(d)) {
        double back = 0;
        Check(TryStrToFloat(FloatToStr(d), back), "a number printed as a text that does not parse: " + FloatToStr(d));
        // The tolerance is relative, since the printed text may drop the last binary digits: 1000
        // may come back off by 1e-11, while 0 has to come back as exactly 0.
        Check(std::fabs(back - d) <= std::fabs(d) * 1e-14, "a number did not print and parse back: " + FloatToStr(d));
    }

    bool b = false;
    Agree<bool>(
        "StrToBool", text, [](std::string_view s, bool& v) { return TryStrToBool(s, v); },
        [](std::string_view s) { return StrToBool(s); }, b, parsed);

    TDateTime dt;
    Agree<TDateTime>(
        "StrToDate", text, [](std::string_view s, TDateTime& v) { return TryStrToDate(s, v); },
        [](std::string_view s) { return StrToDate(s); }, dt, parsed);
    Agree<TDateTime>(
        "StrToTime", text, [](std::string_view s, TDateTime& v) { return TryStrToTime(s, v); },
        [](std::string_view s) { return StrToTime(s); }, dt, parsed);
    Agree<TDateTime>(
        "StrToDateTime", text, [](std::string_view s, TDateTime& v) { return TryStrToDateTime(s, v); },
        [](std::string_view s) { return StrToDateTime(s); }, dt, parsed);
    // The three date parsers share dt and parsed, so at this point both belong to StrToDateTime
    // alone.
    if (parsed) {
        TDateTime back;
        const std::string printed = DateTimeToStr(dt);
        Check(TryStrToDateTime(printed, back), "a date printed as a text that does not parse: " + printed);
        // Compares the two texts and not the two values, because the printed form stops at whole
        // seconds: a time with 45 ms prints without them and cannot come back equal.
        Check(DateTimeToStr(back) == printed, "a date did not print and parse back: " + printed);
    }
    return 0;
}
