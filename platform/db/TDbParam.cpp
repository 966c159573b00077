/*
 * Holds statement parameters as text in the server's form, together with their type and null
 * state, and finds them by name without regard to case. Setters format into value_ and getters
 * parse it back. The list owns its parameters in positional order, while a hash index maps each
 * name to the first position that has it. When the statement changes, Rebuild reorders the list
 * and carries over the parameters whose names remain.
 */
#include "platform/db/TDbParam.h"

#include "platform/db/DbError.h"
#include "platform/db/PgValues.h"
#include "platform/db/SqlScanner.h"

#include <bit>
#include <utility>

TDbParam::TDbParam(std::string name, TFieldType type, TParamType dir)
    : name_(std::move(name)), type_(type), dir_(dir) {}

// The type stays, so a parameter set to null still has the one it was last given.
void TDbParam::Clear() noexcept {
    null_ = true;
    value_.clear();
    formattedType_ = ftUnknown;
}

// Tells whether value_ already is the text of this very number, so that setting 12.5 twice formats
// it once. Bits are compared instead of values: 0.0 and -0.0 count as different, and a NaN matches
// the same NaN.
bool TDbParam::Holds(TFieldType t, double v) const noexcept {
    return !null_ && type_ == t && formattedType_ == t && formattedBits_ == std::bit_cast<uint64_t>(v);
}

// To be called after value_ is written, since it vouches that the text belongs to v.
void TDbParam::Formatted(TFieldType t, double v) noexcept {
    type_ = t;
    null_ = false;
    formattedType_ = t;
    formattedBits_ = std::bit_cast<uint64_t>(v);
}

void TDbParam::Set(TFieldType t, std::string v) {
    formattedType_ = ftUnknown;
    type_ = t;
    value_ = std::move(v);
    null_ = false;
}

// The setters write over the last text, so a parameter set row after row keeps its storage.
void TDbParam::SetAsString(std::string_view v) {
    formattedType_ = ftUnknown;
    type_ = ftString;
    value_.assign(v);
    null_ = false;
}
void TDbParam::SetAsMemo(std::string_view v) {
    formattedType_ = ftUnknown;
    type_ = ftMemo;
    value_.assign(v);
    null_ = false;
}
void TDbParam::SetAsInteger(int32_t v) {
    formattedType_ = ftUnknown;
    pgtext::FromInt64(v, value_);
    type_ = ftInteger;
    null_ = false;
}
void TDbParam::SetAsLargeInt(int64_t v) {
    formattedType_ = ftUnknown;
    pgtext::FromInt64(v, value_);
    type_ = ftLargeint;
    null_ = false;
}
void TDbParam::SetAsFloat(double v) {
    if (Holds(ftFloat, v))
        return;
    pgtext::FromDouble(v, value_);
    Formatted(ftFloat, v);
}
void TDbParam::SetAsCurrency(Currency v) {
    formattedType_ = ftUnknown;
    pgtext::FromCurrency(v, value_);
    type_ = ftCurrency;
    null_ = false;
}
void TDbParam::SetAsBoolean(bool v) {
    Set(ftBoolean, pgtext::FromBoolean(v));
}
void TDbParam::SetAsDate(TDateTime v) {
    if (Holds(ftDate, v.Val))
        return;
    pgtext::FromDate(v, value_);
    Formatted(ftDate, v.Val);
}
void TDbParam::SetAsDateTime(TDateTime v) {
    if (Holds(ftDateTime, v.Val))
        return;
    pgtext::FromDateTime(v, value_);
    Formatted(ftDateTime, v.Val);
}
void TDbParam::SetAsBlob(std::string_view bytes) {
    formattedType_ = ftUnknown;
    value_.assign(bytes);
    type_ = ftBlob;
    null_ = false;
}

void TDbParam::SetRaw(std::string_view text, bool isNull) {
    // Without this reset, SetAsFloat(1.5), SetRaw("2") and SetAsFloat(1.5) again would leave "2"
    // in place, because the type is still ftFloat and the bits still match.
    formattedType_ = ftUnknown;
    null_ = isNull;
    if (isNull)
        value_.clear();
    else if (type_ == ftBlob)
        value_ = pgtext::ByteaToBytes(text);
    else
        value_.assign(text);
}

// Needs no null test: Clear and SetRaw empty the text when they make the parameter null.
std::string TDbParam::AsString() const {
    return value_;
}
int32_t TDbParam::AsInteger() const {
    return null_ ? 0 : pgtext::ToInt32(value_);
}
int64_t TDbParam::AsLargeInt() const {
    return null_ ? 0 : pgtext::ToInt64(value_);
}
double TDbParam::AsFloat() const {
    return null_ ? 0 : pgtext::ToDouble(value_);
}
Currency TDbParam::AsCurrency() const {
    return null_ ? Currency() : pgtext::ToCurrency(value_);
}
bool TDbParam::AsBoolean() const {
    return null_ ? false : pgtext::ToBoolean(value_);
}
TDateTime TDbParam::AsDateTime() const {
    return null_ ? TDateTime() : pgtext::ToDateTime(value_);
}

// Must fold case exactly as SameName does: "Id" and "ID" are equal names, and with different
// hashes the index would miss one of them.
size_t TDbParams::NameHash::operator()(std::string_view name) const noexcept {
    // FNV-1a over the upper-cased bytes.
    size_t h = 14695981039346656037ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        h *= 1099511628211ull;
    }
    return h;
}

bool TDbParams::NameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return SameName(a, b);
}

TDbParam* TDbParams::FindParam(std::string_view name) noexcept {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : items_[it->second].get();
}

TDbParam& TDbParams::ParamByName(std::string_view name) {
    if (TDbParam* p = FindParam(name))
        return *p;
    throw EDbError("Parâmetro '" + std::string(name) + "' não encontrado");
}

// Each parameter has its own allocation, so the returned reference stays valid when later ones are
// added; a Rebuild that drops the parameter ends it.
TDbParam& TDbParams::CreateParam(TFieldType type, std::string_view name, TParamType dir) {
    ++generation_;
    items_.push_back(std::make_unique<TDbParam>(std::string(name), type, dir));
    // A second parameter of a name is found by position only, as before.
    index_.emplace(items_.back()->Name(), items_.size() - 1);
    return *items_.back();
}

// Makes the list match names, one parameter per entry and in that order. From A, B to B, C: B
// moves to position 0 with its value, C is new, and A is destroyed.
void TDbParams::Rebuild(const std::vector<std::string>& names) {
    ++generation_;
    std::vector<std::unique_ptr<TDbParam>> next;
    next.reserve(names.size());
    for (const auto& n : names) {
        std::unique_ptr<TDbParam> keep;
        // index_ still describes the old list here. A parameter already moved to next leaves a
        // null pointer behind, which is how a repeated name is noticed.
        if (const auto it = index_.find(n); it != index_.end() && items_[it->second]) {
            keep = std::move(items_[it->second]);
        } else {
            // The first of the name is taken already: a later one, if any.
            for (auto& p : items_) {
                if (p && SameName(p->Name(), n)) {
                    keep = std::move(p);
                    break;
                }
            }
        }
        next.push_back(keep ? std::move(keep) : std::make_unique<TDbParam>(n));
    }
    // Destroys the parameters that were not carried over, so pointers to them end here.
    items_ = std::move(next);
    index_.clear();
    index_.reserve(items_.size());
    // emplace leaves an existing key alone, so of several equal names the first position stays in
    // the index.
    for (size_t i = 0; i < items_.size(); ++i)
        index_.emplace(items_[i]->Name(), i);
}
