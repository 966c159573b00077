/*
 * Implements a field as a typed window on its dataset, holding settings but no value. Reads go
 * through the dataset to the current record and are then formatted if asked. Writes meet in
 * SetValue, which converts to the field's type, checks the bounds and hands the result to the
 * dataset.
 */
#include "platform/data/TField.h"

#include "platform/data/TDataSet.h"
#include "platform/rtl/Format.h"

TField::TField(TDataSet* dataSet, int index, std::string name, TFieldType type, int size, TFieldKind kind)
    : dataSet_(dataSet), index_(index), name_(std::move(name)), type_(type), size_(size), kind_(kind) {}

bool TField::IsNumeric() const {
    switch (type_) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

// The dataset is told only of a real change, so setting the same visibility again causes no
// notice.
void TField::SetVisible(bool v) {
    if (visible_ != v) {
        visible_ = v;
        dataSet_->NotifyFieldVisibility();
    }
}

Variant TField::Value() const {
    return dataSet_->GetFieldValue(*this);
}
// The result may refer to scratch, so the caller's variant has to outlive it.
const Variant& TField::Current(Variant& scratch) const {
    return dataSet_->FieldValueRef(*this, scratch);
}
Variant TField::OldValue() const {
    return dataSet_->GetOldValue(*this);
}

std::string TField::AsString() const {
    Variant s;
    const Variant& v = Current(s);
    if (v.IsClear())
        return {};
    // A date is held as a date and time; this keeps the time out of the text.
    if (type_ == ftDate)
        return DateToStr(v.AsDateTime());
    return v.AsString();
}

std::string TField::Formatted(const std::string& mask) const {
    if (IsNull())
        return {};
    // A mask applies to numbers and dates only: "#,##0.00" shows 1234.5 as "1.234,50", while a
    // text field ignores it.
    if (!mask.empty() && IsNumeric())
        return FormatFloat(mask, AsFloat());
    if (!mask.empty() && (type_ == ftDate || type_ == ftDateTime || type_ == ftTime))
        return FormatDateTime(mask, AsDateTime());
    return AsString();
}

std::string TField::DisplayText() const {
    return Formatted(displayFormat_);
}
std::string TField::EditText() const {
    return Formatted(editFormat_);
}

Variant TField::Convert(const Variant& v) const {
    if (v.IsClear())
        return Variant::Null();
    // An empty text given to an integer field becomes null, not 0; in string and memo fields it
    // stays an empty text.
    if (v.VarType() == varString && v.AsString().empty() && type_ != ftString && type_ != ftMemo)
        return Variant::Null();
    switch (type_) {
    case ftString:
    case ftMemo:
    case ftBlob:
        return Variant(v.AsString());
    case ftSmallint:
    case ftInteger:
        return Variant(v.AsInteger());
    case ftLargeint:
        return Variant(static_cast<long long>(v.AsInt64()));
    case ftFloat:
        return Variant(v.AsDouble());
    case ftCurrency:
    case ftBCD:
        return Variant(v.AsCurrency());
    case ftBoolean:
        return Variant(v.AsBoolean());
    case ftDate:
    case ftTime:
    case ftDateTime:
        return Variant(v.AsDateTime());
    case ftUnknown:
        break;
    }
    return v;
}

void TField::SetValue(const Variant& v) {
    Variant value = Convert(v);
    // Either bound being non-zero switches on both, so they are set as a pair: 0 and 5000 refuse
    // 6000 and also -1. Null passes unchecked.
    if (IsNumeric() && !value.IsClear() && (min_ != 0 || max_ != 0)) {
        double d = value.AsDouble();
        if (d < min_ || d > max_)
            throw EDatabaseError(Format("O valor %s não está entre os limites %s e %s.", FloatToStr(d).c_str(),
                                        FloatToStr(min_).c_str(), FloatToStr(max_).c_str()));
    }
    dataSet_->SetFieldValue(*this, value);
}

void TField::SetAsString(const std::string& v) {
    if (IsNumeric() && !v.empty() && type_ != ftString) {
        if (type_ == ftFloat || type_ == ftCurrency || type_ == ftBCD)
            SetValue(Variant(StrToFloat(v)));
        else
            SetValue(Variant(static_cast<long long>(StrToInt64(v))));
        return;
    }
    // Empty text skips both parsing branches and reaches Convert, which makes it null for numbers
    // and dates.
    if ((type_ == ftDate || type_ == ftDateTime) && !v.empty()) {
        SetValue(Variant(StrToDateTime(v)));
        return;
    }
    SetValue(Variant(v));
}
