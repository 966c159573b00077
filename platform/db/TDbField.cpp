#include "platform/db/TDbField.h"

#include "platform/db/PgValues.h"
#include "platform/rtl/Format.h"

#include <utility>

namespace {

// Type OIDs of the server's catalogue that fields map.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kTimeTz = 1266,
    kNumeric = 1700,
};

} // namespace

TDbField::TDbField(const TDbCursor* cursor, int index, std::string name, Oid typeOid, int typmod)
    : cursor_(cursor), index_(index), name_(std::move(name)), oid_(typeOid) {
    switch (typeOid) {
    case kBool:
        type_ = ftBoolean;
        break;
    case kBytea:
        type_ = ftBlob;
        break;
    case kInt8:
    case kOid:
        type_ = ftLargeint;
        break;
    case kInt2:
        type_ = ftSmallint;
        break;
    case kInt4:
        type_ = ftInteger;
        break;
    case kFloat4:
    case kFloat8:
        type_ = ftFloat;
        break;
    case kBpchar:
    case kVarchar:
        type_ = ftString;
        size_ = typmod > 4 ? typmod - 4 : 0;
        break;
    case kDate:
        type_ = ftDate;
        break;
    case kTime:
    case kTimeTz:
        type_ = ftTime;
        break;
    case kTimestamp:
    case kTimestampTz:
        type_ = ftDateTime;
        break;
    case kNumeric:
        if (typmod >= 4) {
            precision_ = ((typmod - 4) >> 16) & 0xffff;
            scale_ = (typmod - 4) & 0xffff;
            size_ = precision_;
        }
        // Whole numbers become integers; up to four decimals an exact BCD value; the rest floats.
        if (typmod >= 4 && scale_ == 0 && precision_ <= 9)
            type_ = ftInteger;
        else if (typmod >= 4 && scale_ == 0 && precision_ <= 18)
            type_ = ftLargeint;
        else if (typmod >= 4 && scale_ <= 4 && precision_ <= 18)
            type_ = ftBCD;
        else
            type_ = ftFloat;
        break;
    default:
        type_ = ftString;
        break;
    }
}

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
        return DateToStr(AsDateTime());
    case ftTime:
        return TimeToStr(AsDateTime());
    case ftDateTime:
        return DateTimeToStr(AsDateTime());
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
