#include "platform/db/TDbField.h"

#include "platform/db/PgValues.h"
#include "platform/rtl/Format.h"

#include <utility>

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
