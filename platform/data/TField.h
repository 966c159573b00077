/*
 * Describes one dataset column: its type, its display settings and typed access to its value in
 * the current record. The getters fetch that value from the dataset and replace null with a
 * default, and the setters wrap their argument in a Variant and pass it to SetValue. Nothing is
 * cached in the field, so the same TField object follows the cursor from record to record.
 */
#pragma once

#include "platform/db/DbTypes.h"
#include "platform/rtl/Variant.h"

#include <functional>
#include <string>

class TDataSet;

// Where the value comes from: data is stored, calculated is filled by the dataset's OnCalcFields,
// and lookup is fetched from another dataset.
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

// One column of a dataset, read and written at the dataset's current record.
class TField {
public:
    TField(TDataSet* dataSet, int index, std::string name, TFieldType type, int size, TFieldKind kind);

    TDataSet& DataSet() const { return *dataSet_; }
    int Index() const { return index_; }
    const std::string& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    TFieldKind FieldKind() const { return kind_; }
    int Size() const { return size_; }
    void SetSize(int v) { size_ = v; }
    int Precision() const { return precision_; }
    void SetPrecision(int v) { precision_ = v; }
    bool IsNumeric() const;

    const std::string& DisplayLabel() const { return label_.empty() ? name_ : label_; }
    void SetDisplayLabel(std::string v) { label_ = std::move(v); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Required() const { return required_; }
    void SetRequired(bool v) { required_ = v; }
    // The first non-zero of the set width, the size and 10: a string of size 40 gives 40, an
    // integer of size 0 gives 10.
    int DisplayWidth() const { return displayWidth_ ? displayWidth_ : (size_ ? size_ : 10); }
    void SetDisplayWidth(int v) { displayWidth_ = v; }
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(std::string v) { displayFormat_ = std::move(v); }
    const std::string& EditFormat() const { return editFormat_; }
    void SetEditFormat(std::string v) { editFormat_ = std::move(v); }
    // Bounds of a numeric field; both 0 means none.
    double MinValue() const { return min_; }
    double MaxValue() const { return max_; }
    void SetMinValue(double v) { min_ = v; }
    void SetMaxValue(double v) { max_ = v; }

    // Look-up: the value of LookupResultField in LookupDataSet where LookupKeyFields equal KeyFields.
    TDataSet* LookupDataSet = nullptr;
    // With ATIVO, COD and DES here, a record whose ATIVO is F shows the DES of the row whose COD
    // is F.
    std::string KeyFields, LookupKeyFields, LookupResultField;

    Variant Value() const;
    // The value before the edit in progress or, with cached updates, before the first change not
    // yet committed.
    Variant OldValue() const;
    bool IsNull() const {
        Variant s;
        return Current(s).IsClear();
    }
    std::string AsString() const;
    // Null reads as 0, as it does in the other typed getters with their own empty value; IsNull
    // tells it from a stored zero.
    int AsInteger() const {
        Variant s;
        const Variant& v = Current(s);
        return v.IsClear() ? 0 : v.AsInteger();
    }
    int64_t AsLargeInt() const {
        Variant s;
        const Variant& v = Current(s);
        return v.IsClear() ? 0 : v.AsInt64();
    }
    double AsFloat() const {
        Variant s;
        const Variant& v = Current(s);
        return v.IsClear() ? 0 : v.AsDouble();
    }
    Currency AsCurrency() const {
        Variant s;
        const Variant& v = Current(s);
        return v.IsClear() ? Currency() : v.AsCurrency();
    }
    TDateTime AsDateTime() const {
        Variant s;
        const Variant& v = Current(s);
        return v.IsClear() ? TDateTime() : v.AsDateTime();
    }
    bool AsBoolean() const {
        Variant s;
        const Variant& v = Current(s);
        return v.IsClear() ? false : v.AsBoolean();
    }
    std::string DisplayText() const;
    std::string EditText() const;

    void SetValue(const Variant& v);
    void SetAsString(const std::string& v);
    void SetAsInteger(int v) { SetValue(Variant(v)); }
    void SetAsLargeInt(int64_t v) { SetValue(Variant(static_cast<long long>(v))); }
    void SetAsFloat(double v) { SetValue(Variant(v)); }
    void SetAsCurrency(Currency v) { SetValue(Variant(v)); }
    void SetAsDateTime(TDateTime v) { SetValue(Variant(v)); }
    void SetAsBoolean(bool v) { SetValue(Variant(v)); }
    // Works on a bounded field too, since null is not compared with the limits.
    void Clear() { SetValue(Variant::Null()); }

    // Raised exceptions refuse the value; OnChange runs after it is stored.
    std::function<void(TField&)> OnValidate;
    // Both callbacks get the field itself, and reading it inside them gives the new value.
    std::function<void(TField&)> OnChange;

    // A value as the field stores it when written (null for a clear value or an empty text of a non-text field).
    Variant Convert(const Variant& v) const;

private:
    // The current value read in place (see TDataSet::FieldValueRef).
    const Variant& Current(Variant& scratch) const;
    std::string Formatted(const std::string& mask) const;

    // Not owned, and dereferenced without a check, so it must be set and outlive the field's use.
    TDataSet* dataSet_;
    // Fixed at construction; TDbDataSet uses it to place column values in a row.
    int index_;
    std::string name_;
    TFieldType type_;
    int size_;
    int precision_ = 0;
    TFieldKind kind_;
    std::string label_, displayFormat_, editFormat_;
    bool readOnly_ = false, visible_ = true, required_ = false;
    // 0 means not set, and DisplayWidth then falls back.
    int displayWidth_ = 0;
    double min_ = 0, max_ = 0;
};
