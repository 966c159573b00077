#pragma once

#include "platform/db/DbTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One named parameter of a statement. The value is kept in the server's text form
// (raw bytes for a blob); setting a value also sets the data type.
class TDbParam {
public:
    explicit TDbParam(std::string name, TFieldType type = ftUnknown, TParamType dir = ptInput);

    const std::string& Name() const noexcept { return name_; }
    TFieldType DataType() const noexcept { return type_; }
    void SetDataType(TFieldType t) noexcept { type_ = t; }
    TParamType ParamType() const noexcept { return dir_; }
    void SetParamType(TParamType d) noexcept { dir_ = d; }

    bool IsNull() const noexcept { return null_; }
    // NULL; name, type and direction stay.
    void Clear() noexcept;

    void SetAsString(std::string_view v);
    void SetAsMemo(std::string_view v);
    void SetAsInteger(int32_t v);
    void SetAsLargeInt(int64_t v);
    void SetAsFloat(double v);
    void SetAsCurrency(Currency v);
    void SetAsBoolean(bool v);
    void SetAsDate(TDateTime v);
    void SetAsDateTime(TDateTime v);
    void SetAsBlob(std::string_view bytes);

    // Readers convert from the stored value; a NULL reads as empty, 0 or false.
    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;

    // Stored form, as sent to the server.
    const std::string& Raw() const noexcept { return value_; }
    // Stores a value read back from the server (output parameters); keeps the data type.
    void SetRaw(std::string_view text, bool isNull);

private:
    void Set(TFieldType t, std::string v);
    // Whether the stored text is already that of the number v set as type t, so it need not be written again.
    bool Holds(TFieldType t, double v) const noexcept;
    void Formatted(TFieldType t, double v) noexcept;

    std::string name_;
    TFieldType type_;
    TParamType dir_;
    bool null_ = true;
    std::string value_;
    // The number whose text value_ holds, when a float, date or moment setter wrote it last.
    TFieldType formattedType_ = ftUnknown;
    uint64_t formattedBits_ = 0;
};

// The parameters of a statement, found by name without regard to case.
class TDbParams {
public:
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TDbParam& operator[](int i) { return *items_.at(i); }
    const TDbParam& operator[](int i) const { return *items_.at(i); }
    TDbParam& Items(int i) { return *items_.at(i); }

    TDbParam* FindParam(std::string_view name) noexcept;
    // Raises EDbError "Parâmetro 'X' não encontrado" when absent.
    TDbParam& ParamByName(std::string_view name);
    // Appends a parameter (a second one of the same name is allowed, as the parameter list of a call may need).
    TDbParam& CreateParam(TFieldType type, std::string_view name, TParamType dir);
    void Clear() noexcept {
        items_.clear();
        index_.clear();
        ++generation_;
    }
    // Changes whenever parameters are added or removed, so that pointers taken to them can be known still good.
    unsigned long Generation() const noexcept { return generation_; }

    // Rebuilds the list with these names, keeping the type, direction and value of those already there.
    void Rebuild(const std::vector<std::string>& names);

private:
    // Names hashed and compared without regard to ASCII case, looked up by a string_view.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };

    std::vector<std::unique_ptr<TDbParam>> items_;
    // The position of the first parameter of each name: a statement of a hundred parameters is bound by name.
    std::unordered_map<std::string, size_t, NameHash, NameEqual> index_;
    unsigned long generation_ = 0;
};
