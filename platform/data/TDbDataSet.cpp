/*
 * Opens a query, takes its result over and turns it into dataset rows that hold just a row number
 * until their values are asked for. InternalOpen matches the columns to fields, builds one reader
 * per column and creates the empty rows; ReadRow and ReadCell then point the shared cursor at a
 * source row and convert through the readers. The readers keep the address of the cursor and
 * columns of the result, so both must stay in place while the dataset is open.
 */
#include "platform/data/TDbDataSet.h"

#include <algorithm>

#include <malloc.h>

#include "platform/data/ParamValue.h"
#include "platform/rtl/StrUtils.h"

namespace {

// The field's type picks the getter, so a value read from the result has the same variant type
// that TField::Convert gives a written one.
Variant ReadValue(const TDbField& f, TFieldType type) {
    if (f.IsNull())
        return Variant::Null();
    switch (type) {
    case ftSmallint:
    case ftInteger:
        return Variant(f.AsInteger());
    case ftLargeint:
        return Variant(static_cast<long long>(f.AsInt64()));
    case ftFloat:
        return Variant(f.AsFloat());
    case ftCurrency:
    case ftBCD:
        return Variant(f.AsCurrency());
    case ftBoolean:
        return Variant(f.AsBoolean());
    case ftDate:
    case ftTime:
    case ftDateTime:
        return Variant(f.AsDateTime());
    case ftBlob:
        return Variant(f.AsBytes());
    default:
        return Variant(f.AsString());
    }
}

// A closed result frees megabytes of rows at once, which the allocator would hand back to the system and fault in
// again at the next opening: the process keeps up to 64 MB of freed heap, and blocks under 16 MB come from it.
void KeepFreedHeap() {
    // The static initialiser runs once per process, so later datasets skip it.
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 16 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)kept;
}

} // namespace

TDbDataSet::TDbDataSet(TDbConnection* conn) : query_(conn) {
    KeepFreedHeap();
}

TDbDataSet::~TDbDataSet() = default;

void TDbDataSet::InternalOpen() {
    query_.Open();
    // the query names a repeated column NAME_1, NAME_2, ...
    std::vector<std::string> columns;
    for (int i = 0; i < query_.FieldCount(); ++i)
        columns.push_back(query_.Fields(i).FieldName());
    // Names alone decide: reopening with the same columns keeps the fields and whatever was set on
    // them.
    if (columns != autoFields_) {
        ClearFields();
        for (int i = 0; i < query_.FieldCount(); ++i) {
            const TDbField& qf = query_.Fields(i);
            // A field already there under this name, such as a calculated one, is kept and not
            // added twice.
            if (!FindField(columns[static_cast<size_t>(i)])) {
                TField& f = AddField(columns[static_cast<size_t>(i)], qf.DataType(), qf.Size());
                f.SetPrecision(qf.Precision());
            }
        }
        autoFields_ = columns;
    }
    // From here the rows no longer depend on the query, which can run another statement while they
    // stay readable.
    result_ = query_.TakeResult();
    cursor_ = TDbCursor{result_.get(), 0, result_->Rows()};
    reads_.clear();
    readOf_.assign(static_cast<size_t>(FieldCount()), 0);
    for (int i = 0; i < result_->Columns(); ++i) {
        const TField& f = FieldByName(columns[static_cast<size_t>(i)]);
        reads_.push_back({TDbField(&cursor_, i, f.FieldName(), result_->Column(i)), f.Index(), f.DataType()});
        // Stored plus one so that 0 can mean no column: the first reader is entry 1.
        readOf_[static_cast<size_t>(f.Index())] = static_cast<int>(reads_.size());
    }
    auto& rows = Rows();
    rows.clear();
    rows.reserve(static_cast<size_t>(cursor_.Rows));
    for (int r = 0; r < cursor_.Rows; ++r) {
        auto row = std::make_unique<TRow>();
        row->source = r;
        rows.push_back(std::move(row));
    }
}

void TDbDataSet::ReadRow(int source, std::vector<Variant>& values) const {
    cursor_.Row = source;
    for (const TColumnRead& c : reads_)
        values[static_cast<size_t>(c.Index)] = ReadValue(c.Reader, c.Type);
}

bool TDbDataSet::ReadCell(int source, int index, Variant& value) const {
    // A field added after opening has an index past the end of readOf_; the value is then left
    // untouched.
    if (static_cast<size_t>(index) >= readOf_.size() || readOf_[static_cast<size_t>(index)] == 0)
        return false;
    const TColumnRead& c = reads_[static_cast<size_t>(readOf_[static_cast<size_t>(index)] - 1)];
    cursor_.Row = source;
    value = ReadValue(c.Reader, c.Type);
    return true;
}

void TDbDataSet::InternalClose() {
    Rows().clear();
    reads_.clear();
    readOf_.clear();
    cursor_ = TDbCursor{};
    result_.reset();
}

void TDbDataSet::SetMasterSource(TDataSet* master, const std::string& masterFields) {
    masterLink_.Reset();
    masterFields_ = masterFields;
    if (master)
        masterLink_ = TDataLink(*master, [this](TDataEvent e, TField*) {
            if (e == deDataSetScroll || e == deDataSetChange)
                RefreshFromMaster();
        });
}

void TDbDataSet::RefreshFromMaster() {
    TDataSet* master = masterLink_.DataSet();
    if (!master || !master->Active() || master->State() == dsInsert)
        return;
    std::string name;
    auto bind = [&] {
        std::string n = Trim(name);
        if (!n.empty())
            SetParamValue(ParamByName(n), master->FieldByName(n).Value());
        name.clear();
    };
    for (char c : masterFields_) {
        if (c == ';')
            bind();
        else
            name += c;
    }
    // The last name has no semicolon after it: in "CODFIL;NUMPED" the loop binds CODFIL and this
    // call binds NUMPED.
    bind();
    Close();
    Open();
}
