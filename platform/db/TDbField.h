#pragma once

#include "platform/db/DbDriver.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>
#include <string_view>

// Where a result stands: the rows and the current one. Owned by the query; fields read through it.
struct TDbCursor {
    const TDbRows* Res = nullptr;
    int Row = 0;
    int Rows = 0;
};

// One column of an open result, read at the current row. Reading a field past the last row,
// or of an empty result, gives NULL. Texts of numbers, dates and Booleans follow the
// conventions of a Brazilian workstation ("12,5", "29/02/2024", "True").
class TDbField {
public:
    TDbField(const TDbCursor* cursor, int index, std::string name, const TDbColumn& column);

    const std::string& FieldName() const noexcept { return name_; }
    int Index() const noexcept { return index_; }
    TFieldType DataType() const noexcept { return type_; }
    // Characters of a text column, precision of a numeric one; 0 when unlimited or not reported.
    int Size() const noexcept { return size_; }
    int Precision() const noexcept { return precision_; }
    int Scale() const noexcept { return scale_; }
    // The driver's own type code.
    unsigned NativeType() const noexcept { return nativeType_; }

    bool IsNull() const noexcept { return cursor_->Row >= cursor_->Rows || cursor_->Res->IsNull(cursor_->Row, index_); }
    // The server's text (raw bytes for blobs), without copying; empty for NULL.
    std::string_view Text() const noexcept {
        if (cursor_->Row >= cursor_->Rows)
            return {};
        return cursor_->Res->Value(cursor_->Row, index_);
    }

    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsInt64() const;
    int64_t AsLargeInt() const { return AsInt64(); }
    double AsFloat() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    // Contents of a binary field as bytes.
    std::string AsBytes() const;

private:
    const TDbCursor* cursor_;
    int index_;
    std::string name_;
    unsigned nativeType_;
    TFieldType type_ = ftString;
    int size_ = 0;
    int precision_ = 0;
    int scale_ = 0;
};
