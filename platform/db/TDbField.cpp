/*
 * Turns the text of one result column at the cursor's current row into typed values and into
 * display strings. Each getter tests for NULL first and gives zero, false or an empty value for
 * it, then leaves the parsing to pgtext. AsString builds on the typed getters for the types whose
 * display form differs from the server's text. Nothing is cached, so every call parses again.
 */
#include "platform/db/TDbField.h"

#include "platform/db/PgValues.h"
#include "platform/rtl/Format.h"

#include "platform/rtl/FormatSettings.h"

#include <utility>

namespace {

// DateToStr, TimeToStr and DateTimeToStr of the workstation's settings, written without reading their patterns:
// a large result lists a date on every row.
static_assert(FormatSettings.ShortDateFormat == "dd/mm/yyyy" && FormatSettings.LongTimeFormat == "hh:nn:ss" &&
              FormatSettings.DateSeparator == '/' && FormatSettings.TimeSeparator == ':');

// Returns the position past the last digit and writes no terminating zero; callers build their
// string from that range. 29 February 2024 becomes "29/02/2024", 10 characters.
char* WriteDate(char* p, TDateTime v) {
    int y, m, d;
    DecodeDate(v, y, m, d);
    p = pgtext::WriteDigits(p, static_cast<uint64_t>(d), 2);
    *p++ = '/';
    p = pgtext::WriteDigits(p, static_cast<uint64_t>(m), 2);
    *p++ = '/';
    return pgtext::WriteDigits(p, static_cast<uint64_t>(y), 4);
}

std::string DateText(TDateTime v) {
    char buf[32];
    return std::string(buf, WriteDate(buf, v));
}

std::string TimeText(TDateTime v) {
    char buf[32];
    return std::string(buf, pgtext::WriteIsoTime(buf, v));
}

// The time only when there is one, as DateTimeToStr does.
std::string DateTimeText(TDateTime v) {
    char buf[64];
    char* p = WriteDate(buf, v);
    if (TimeOf(v).Val != 0) {
        *p++ = ' ';
        p = pgtext::WriteIsoTime(p, v);
    }
    return std::string(buf, p);
}

} // namespace

// Keeps the cursor's address, not a copy, so the field follows each move to another row and must
// not outlive the cursor.
TDbField::TDbField(const TDbCursor* cursor, int index, std::string name, const TDbColumn& column)
    : cursor_(cursor), index_(index), name_(std::move(name)), nativeType_(column.NativeType), type_(column.Type),
      size_(column.Size), precision_(column.Precision), scale_(column.Scale) {}

std::string TDbField::AsString() const {
    if (IsNull())
        return {};
    switch (type_) {
    case ftBoolean:
        return AsBoolean() ? "True" : "False";
    case ftFloat:
        return FloatToStr(AsFloat());
    case ftBCD:
    case ftCurrency:
        return CurrToStr(AsCurrency());
    case ftDate:
        return DateText(AsDateTime());
    case ftTime:
        return TimeText(AsDateTime());
    case ftDateTime:
        return DateTimeText(AsDateTime());
    case ftBlob:
        return AsBytes();
    default:
        return std::string(Text());
    }
}

int32_t TDbField::AsInteger() const {
    return IsNull() ? 0 : pgtext::ToInt32(Text());
}

int64_t TDbField::AsInt64() const {
    return IsNull() ? 0 : pgtext::ToInt64(Text());
}

double TDbField::AsFloat() const {
    if (IsNull())
        return 0;
    // The text of a date or time is not a plain number, so it is parsed as a date and the
    // TDateTime's own number is returned.
    if (type_ == ftDate || type_ == ftTime || type_ == ftDateTime)
        return AsDateTime().Val;
    return pgtext::ToDouble(Text());
}

Currency TDbField::AsCurrency() const {
    return IsNull() ? Currency() : pgtext::ToCurrency(Text());
}

TDateTime TDbField::AsDateTime() const {
    return IsNull() ? TDateTime() : pgtext::ToDateTime(Text());
}

bool TDbField::AsBoolean() const {
    return IsNull() ? false : pgtext::ToBoolean(Text());
}

std::string TDbField::AsBytes() const {
    if (IsNull())
        return {};
    return type_ == ftBlob ? pgtext::ByteaToBytes(Text()) : std::string(Text());
}
