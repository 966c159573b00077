#include "platform/db/TDbParam.h"

#include "platform/db/DbError.h"
#include "platform/db/PgValues.h"
#include "platform/db/SqlScanner.h"

#include <utility>

TDbParam::TDbParam(std::string name, TFieldType type, TParamType dir)
    : name_(std::move(name)), type_(type), dir_(dir) {}

void TDbParam::Clear() noexcept {
    null_ = true;
    value_.clear();
}

void TDbParam::Set(TFieldType t, std::string v) {
    type_ = t;
    value_ = std::move(v);
    null_ = false;
}

void TDbParam::SetAsString(std::string_view v) {
    Set(ftString, std::string(v));
}
void TDbParam::SetAsMemo(std::string_view v) {
    Set(ftMemo, std::string(v));
}
void TDbParam::SetAsInteger(int32_t v) {
    Set(ftInteger, pgtext::FromInt64(v));
}
void TDbParam::SetAsLargeInt(int64_t v) {
    Set(ftLargeint, pgtext::FromInt64(v));
}
void TDbParam::SetAsFloat(double v) {
    Set(ftFloat, pgtext::FromDouble(v));
}
void TDbParam::SetAsCurrency(Currency v) {
    Set(ftCurrency, pgtext::FromCurrency(v));
}
void TDbParam::SetAsBoolean(bool v) {
    Set(ftBoolean, pgtext::FromBoolean(v));
}
void TDbParam::SetAsDate(TDateTime v) {
    Set(ftDate, pgtext::FromDate(v));
}
void TDbParam::SetAsDateTime(TDateTime v) {
    Set(ftDateTime, pgtext::FromDateTime(v));
}
void TDbParam::SetAsBlob(std::string_view bytes) {
    Set(ftBlob, std::string(bytes));
}

void TDbParam::SetRaw(std::string_view text, bool isNull) {
    null_ = isNull;
    if (isNull)
        value_.clear();
    else if (type_ == ftBlob)
        value_ = pgtext::ByteaToBytes(text);
    else
        value_.assign(text);
}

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

TDbParam* TDbParams::FindParam(std::string_view name) noexcept {
    for (auto& p : items_) {
        if (SameName(p->Name(), name))
            return p.get();
    }
    return nullptr;
}

TDbParam& TDbParams::ParamByName(std::string_view name) {
    if (TDbParam* p = FindParam(name))
        return *p;
    throw EDbError("Parâmetro '" + std::string(name) + "' não encontrado");
}

TDbParam& TDbParams::CreateParam(TFieldType type, std::string_view name, TParamType dir) {
    items_.push_back(std::make_unique<TDbParam>(std::string(name), type, dir));
    return *items_.back();
}

void TDbParams::Rebuild(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<TDbParam>> next;
    next.reserve(names.size());
    for (const auto& n : names) {
        std::unique_ptr<TDbParam> keep;
        for (auto& p : items_) {
            if (p && SameName(p->Name(), n)) {
                keep = std::move(p);
                break;
            }
        }
        next.push_back(keep ? std::move(keep) : std::make_unique<TDbParam>(n));
    }
    items_ = std::move(next);
}
