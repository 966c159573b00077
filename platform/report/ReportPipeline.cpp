/*
 * Gives reports one way to walk rows and read fields, over either a dataset or a query. Each
 * pipeline only refers to its source, so the source must outlive it, and walking the pipeline
 * moves the source's own cursor. First opens a closed source, so a walk starts with it. Field
 * reads look the name up on every call.
 */
#include "platform/report/ReportPipeline.h"

#include "platform/data/TDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/report/ReportError.h"

namespace {

// Being noreturn, it lets callers use the field pointer right after their null check.
[[noreturn]] void NoField(const std::string& pipeline, const std::string& field) {
    throw EReportError("Campo '" + field + "' não encontrado no pipeline '" + pipeline + "'");
}

} // namespace

void TDataSetPipeline::First() {
    if (!ds_.Active())
        ds_.Open();
    ds_.First();
}
void TDataSetPipeline::Next() {
    ds_.Next();
}
void TDataSetPipeline::Prior() {
    ds_.Prior();
}
bool TDataSetPipeline::Eof() const {
    // A closed source counts as finished, and as empty below, without being asked for its
    // position.
    return !ds_.Active() || ds_.Eof();
}
bool TDataSetPipeline::IsEmpty() const {
    return !ds_.Active() || ds_.IsEmpty();
}
Variant TDataSetPipeline::Value(const std::string& field) {
    TField* f = ds_.FindField(field);
    if (!f)
        NoField(Name(), field);
    return f->Value();
}
TFieldType TDataSetPipeline::FieldType(const std::string& field) {
    TField* f = ds_.FindField(field);
    if (!f)
        NoField(Name(), field);
    return f->DataType();
}
std::string TDataSetPipeline::DisplayText(const std::string& field) {
    TField* f = ds_.FindField(field);
    if (!f)
        NoField(Name(), field);
    return f->DisplayText();
}
std::string TDataSetPipeline::Bytes(const std::string& field) {
    TField* f = ds_.FindField(field);
    if (!f)
        NoField(Name(), field);
    return f->IsNull() ? std::string() : f->AsString();
}

void TQueryPipeline::First() {
    if (!q_.Active())
        q_.Open();
    q_.First();
}
void TQueryPipeline::Next() {
    q_.Next();
}
void TQueryPipeline::Prior() {
    q_.Prior();
}
bool TQueryPipeline::Eof() const {
    return !q_.Active() || q_.Eof();
}
bool TQueryPipeline::IsEmpty() const {
    return !q_.Active() || q_.IsEmpty();
}
Variant TQueryPipeline::Value(const std::string& field) {
    TDbField* f = q_.FindField(field);
    if (!f)
        NoField(Name(), field);
    // Null is settled before the switch, so it reaches the report as a null Variant whatever the
    // field's type.
    if (f->IsNull())
        return Variant::Null();
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
        return Variant(static_cast<int>(f->AsInteger()));
    case ftLargeint:
        return Variant(static_cast<long long>(f->AsInt64()));
    case ftFloat:
        return Variant(f->AsFloat());
    // BCD fields are read as currency too, not as floating point.
    case ftCurrency:
    case ftBCD:
        return Variant(f->AsCurrency());
    case ftBoolean:
        return Variant(f->AsBoolean());
    // Date, time and timestamp arrive as the same kind of value; FieldType tells them apart.
    case ftDate:
    case ftTime:
    case ftDateTime:
        return Variant(f->AsDateTime());
    // Remaining types, binary ones included, come as strings; Bytes is the way to raw contents.
    default:
        return Variant(f->AsString());
    }
}
TFieldType TQueryPipeline::FieldType(const std::string& field) {
    TDbField* f = q_.FindField(field);
    if (!f)
        NoField(Name(), field);
    return f->DataType();
}
std::string TQueryPipeline::DisplayText(const std::string& field) {
    TDbField* f = q_.FindField(field);
    if (!f)
        NoField(Name(), field);
    // The query field's plain string, where the dataset pipeline uses the field's DisplayText.
    return f->AsString();
}
std::string TQueryPipeline::Bytes(const std::string& field) {
    TDbField* f = q_.FindField(field);
    if (!f)
        NoField(Name(), field);
    // Null gives an empty string, so a caller cannot tell it from empty contents.
    return f->IsNull() ? std::string() : f->AsBytes();
}
