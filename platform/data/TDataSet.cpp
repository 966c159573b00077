/*
 * Holds records in memory behind a cursor and carries them from browsing through editing to an
 * update object. Rows stay in rows_; visible_ lists the indexes of those that pass the status and
 * filter rules, in sort order, and cursor_ is a position in visible_, so a change to rows or rules
 * calls for a rebuild. Changes collect in buffer_ or edits_ until Post() writes them to a row, at
 * once or as a cached update. Reads go through CurrentValueRef(), where applying_ can stand
 * another row in for the current one.
 */
#include "platform/data/TDataSet.h"

#include "platform/data/FilterExpression.h"
#include "platform/rtl/ScopedValue.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace {

// Blank pieces between separators are kept, a blank tail is dropped: "A; B;" gives A and B, while
// "A;;B" gives three names, the middle one empty.
std::vector<std::string> SplitFields(const std::string& fields) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : fields) {
        if (c == ';') {
            out.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!Trim(cur).empty())
        out.push_back(Trim(cur));
    return out;
}

// A null matches just another null. If either side is text both are compared as text, so the
// number 12 matches the key "12"; otherwise the options play no part.
bool Matches(const Variant& have, const Variant& want, const TLocateOptions& options) {
    if (want.IsClear() || have.IsClear())
        return want.IsClear() && have.IsClear();
    bool textual = have.VarType() == varString || want.VarType() == varString;
    if (!textual)
        return have == want;
    std::string a = have.AsString(), b = want.AsString();
    if (options.count(loCaseInsensitive)) {
        a = AnsiUpperCase(a);
        b = AnsiUpperCase(b);
    }
    // The wanted text must begin the stored one: "Sil" finds "Silva", but not the other way round.
    if (options.count(loPartialKey))
        return a.compare(0, b.size(), b) == 0;
    return a == b;
}

// FNV-1a of the upper-case name, so that names SameText takes as equal hash alike; ASCII names are hashed in
// place.
size_t NameHash(std::string_view name) {
    auto hash = [](std::string_view s) {
        size_t h = 14695981039346656037ull;
        for (char c : s) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u >= 'a' && u <= 'z')
                u -= 32;
            h = (h ^ u) * 1099511628211ull;
        }
        return h;
    };
    // The fold above knows a to z alone, so one byte from 0x80 up sends the whole name through
    // UpperCase() first.
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return hash(UpperCase(name));
    return hash(name);
}

} // namespace

TDataLink::TDataLink(TDataSet& dataSet, std::function<void(TDataEvent, TField*)> observer)
    : dataSet_(&dataSet), id_(dataSet.AddObserver(std::move(observer))), alive_(dataSet.Liveness()) {}

TDataLink::TDataLink(TDataLink&& other) noexcept
    : dataSet_(other.dataSet_), id_(other.id_), alive_(std::move(other.alive_)) {
    other.dataSet_ = nullptr;
}

TDataLink& TDataLink::operator=(TDataLink&& other) noexcept {
    if (this != &other) {
        Reset();
        dataSet_ = other.dataSet_;
        id_ = other.id_;
        alive_ = std::move(other.alive_);
        other.dataSet_ = nullptr;
    }
    return *this;
}

void TDataLink::Reset() {
    if (TDataSet* ds = DataSet())
        ds->RemoveObserver(id_);
    dataSet_ = nullptr;
    alive_.reset();
}

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

// A field's index is its position in fields_, and row values, buffer_ and calc_ are addressed by
// it, so they gain a null at the end along with the new field. Pending edits need no room, as
// EditSlot() widens its table on demand.
TField& TDataSet::AddField(const std::string& name, TFieldType type, int size, TFieldKind kind) {
    if (FindField(name))
        throw EDatabaseError("Campo duplicado: " + name);
    fields_.push_back(std::make_unique<TField>(this, FieldCount(), name, type, size, kind));
    ++fieldsVersion_;
    IndexLastField();
    for (auto& row : rows_) {
        if (row->source >= 0)
            continue; // read with every field when first used
        row->values.emplace_back(Variant::Null());
        if (!row->old.empty())
            row->old.emplace_back(Variant::Null());
    }
    if (state_ == dsInsert)
        buffer_.emplace_back(Variant::Null());
    calc_.emplace_back(Variant::Null());
    Notify(deLayoutChange);
    return *fields_.back();
}

// Data fields go; calculated and lookup fields are built again, because their index is given at
// construction and must match the new position. With A data, B calculated, C data and D lookup, B
// becomes 0 and D becomes 1.
void TDataSet::ClearFields() {
    fields_.erase(
        std::remove_if(fields_.begin(), fields_.end(), [](const auto& f) { return f->FieldKind() == fkData; }),
        fields_.end());
    std::vector<std::unique_ptr<TField>> kept;
    for (auto& f : fields_)
        kept.push_back(std::make_unique<TField>(this, static_cast<int>(kept.size()), f->FieldName(), f->DataType(),
                                                f->Size(), f->FieldKind()));
    for (size_t i = 0; i < kept.size(); ++i) {
        kept[i]->LookupDataSet = fields_[i]->LookupDataSet;
        kept[i]->KeyFields = fields_[i]->KeyFields;
        kept[i]->LookupKeyFields = fields_[i]->LookupKeyFields;
        kept[i]->LookupResultField = fields_[i]->LookupResultField;
        kept[i]->OnChange = fields_[i]->OnChange;
        kept[i]->OnValidate = fields_[i]->OnValidate;
    }
    fields_ = std::move(kept);
    nameSlots_.clear();
    edits_.clear();
    editSlot_.clear();
    ++fieldsVersion_;
    calc_.assign(fields_.size(), Variant::Null());
}

// Adds the last field to the name hash; a hash that is missing or would fill beyond half is built anew.
void TDataSet::IndexLastField() {
    // Open addressing with linear probing: a slot holds index + 1, with 0 for free. The table size
    // is a power of two, so the mask stands in for a modulo.
    auto put = [this](int index) {
        const size_t mask = nameSlots_.size() - 1;
        size_t slot = NameHash(fields_[index]->FieldName()) & mask;
        while (nameSlots_[slot] != 0)
            slot = (slot + 1) & mask;
        nameSlots_[slot] = index + 1;
    };
    if (2 * fields_.size() <= nameSlots_.size()) {
        put(FieldCount() - 1);
        return;
    }
    // At least half the slots stay free, so a probe meets a 0 and ends. The ninth field would need
    // 18 slots of 16, so the size goes to 64, the first power of two not below 36.
    size_t size = 16;
    while (size < 4 * fields_.size())
        size *= 2;
    nameSlots_.assign(size, 0);
    for (int i = 0; i < FieldCount(); ++i)
        put(i);
}

TField* TDataSet::FindField(const std::string& name) {
    if (fields_.empty())
        return nullptr;
    if (nameSlots_.empty())
        IndexLastField();
    const size_t mask = nameSlots_.size() - 1;
    for (size_t slot = NameHash(name) & mask; nameSlots_[slot] != 0; slot = (slot + 1) & mask)
        if (TField* f = fields_[nameSlots_[slot] - 1].get(); f->FieldName() == name || SameText(f->FieldName(), name))
            return f;
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) {
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseError(Name.empty() ? "Campo '" + name + "' não encontrado"
                                      : Name + ": Campo '" + name + "' não encontrado");
}

void TDataSet::CheckActive() const {
    if (state_ == dsInactive)
        throw EDatabaseError("Operação não permitida num conjunto de dados fechado");
}

// Settles a pending record before the cursor leaves it: a changed one is posted, an untouched one
// dropped, so an insert nobody filled in leaves no row. An error from Post() passes to the caller,
// which then does not move.
void TDataSet::CheckBrowse() {
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Open() {
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    InternalOpen();
    calc_.assign(fields_.size(), Variant::Null());
    state_ = dsBrowse;
    Resync();
    cursor_ = 0;
    bof_ = true;
    eof_ = visible_.empty();
    calcValid_ = false;
    if (AfterOpen)
        AfterOpen(*this);
    Notify(deDataSetChange);
}

void TDataSet::Close() {
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    buffer_.clear();
    ClearEdits();
    modified_ = false;
    InternalClose();
    visible_.clear();
    cursor_ = 0;
    bof_ = eof_ = true;
    state_ = dsInactive;
    if (AfterClose)
        AfterClose(*this);
    Notify(deDataSetChange);
}

bool TDataSet::RowVisible(const TRow& row) {
    std::vector<TField*> bound;
    return RowVisible(row, bound);
}

// A row passes three gates in turn: its status must be among recordTypes_, then the filter
// expression and then OnFilterRecord must accept it. With filtered_ off the last two are not
// asked. The bound list can serve a run of rows, but must not outlive a change of filter or
// fields.
bool TDataSet::RowVisible(const TRow& row, std::vector<TField*>& bound) {
    if (!recordTypes_.count(row.status == usUnmodified ? rtUnmodified
                            : row.status == usModified ? rtModified
                            : row.status == usInserted ? rtInserted
                                                       : rtDeleted))
        return false;
    if (!filtered_)
        return true;
    // Field reads in the filter and in the event now come from this row and not from the one at
    // the cursor.
    TScopedValue<const TRow*> reading(applying_, &row);
    bool ok = true;
    if (filter_) {
        // Each field the filter reads is looked up by name once, when first needed, and kept in bound.
        bound.resize(filter_->FieldNames().size(), nullptr);
        ok = filter_->EvaluateAt(
            [this, &bound](size_t at, Variant& scratch) -> const Variant& {
                TField*& f = bound[at];
                if (!f)
                    f = &FieldByName(filter_->FieldNames()[at]);
                return FieldValueRef(*f, scratch);
            },
            FilterCaseInsensitive);
    }
    if (ok && OnFilterRecord)
        ok = OnFilterRecord(*this);
    return ok;
}

void TDataSet::BuildVisible() {
    visible_.clear();
    std::vector<TField*> bound;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (RowVisible(*rows_[i], bound))
            visible_.push_back(static_cast<int>(i));
    if (indexFieldNames_.empty())
        return;
    std::vector<int> idx;
    for (const auto& n : SplitFields(indexFieldNames_))
        idx.push_back(FieldByName(n).Index());
    // The first field that differs decides; rows equal in all index fields keep their order in
    // rows_, as the sort is stable. Values() loads deferred rows in full when they are compared.
    std::stable_sort(visible_.begin(), visible_.end(), [this, &idx](int a, int b) {
        for (int k : idx)
            if (int c = Values(*rows_[a])[k].Compare(Values(*rows_[b])[k]); c != 0)
                return c < 0;
        return false;
    });
}

void TDataSet::SetIndexFieldNames(const std::string& names) {
    if (names == indexFieldNames_)
        return;
    if (Active())
        CheckBrowse();
    // All names are checked before indexFieldNames_ changes, so a bad one leaves the old order in
    // force. Computed fields are refused since the sort looks at stored row values.
    for (const auto& n : SplitFields(names))
        if (FieldByName(n).FieldKind() != fkData)
            throw EDatabaseError("Campo \"" + n + "\" não pode ser usado num índice");
    indexFieldNames_ = names;
    if (Active()) {
        Resync();
        Notify(deDataSetChange);
    }
}

// Finds the current record again by its address, as its position may have shifted; if it is no
// longer visible the cursor goes to the first record. bof_ and eof_ change here just for an empty
// view, otherwise the caller sets them.
void TDataSet::Resync() {
    const TRow* current = CurrentRow();
    BuildVisible();
    int pos = 0;
    for (size_t i = 0; i < visible_.size(); ++i)
        if (rows_[visible_[i]].get() == current)
            pos = static_cast<int>(i);
    cursor_ = visible_.empty() ? 0 : std::min<int>(pos, static_cast<int>(visible_.size()) - 1);
    if (visible_.empty())
        bof_ = eof_ = true;
    calcValid_ = false;
}

TDataSet::TRow* TDataSet::CurrentRow() const {
    if (visible_.empty() || cursor_ >= static_cast<int>(visible_.size()))
        return nullptr;
    return rows_[visible_[cursor_]].get();
}

// The gate to a row's stored values. A source of 0 or more means the row is still unread and tells
// ReadRow() where it is: source 7 becomes origin 7 and source -1 once read. Write to a row after
// this call, or the deferred read would overwrite the change.
std::vector<Variant>& TDataSet::Values(const TRow& row) const {
    // Rows are never const objects: only their first read is deferred.
    auto& r = const_cast<TRow&>(row);
    if (r.source >= 0) {
        r.values.assign(fields_.size(), Variant::Null());
        ReadRow(r.source, r.values);
        r.origin = r.source;
        // Cleared last: if ReadRow() throws, the row still counts as unread and the next access
        // tries again.
        r.source = -1;
    }
    return r.values;
}

// A changed row's originals come from its old copy if there is one, else from the source row in
// origin, read anew into the caller's vector. Without either, the present values are given. The
// result may refer to read, so read must outlive it.
const std::vector<Variant>& TDataSet::OldValues(const TRow& row, std::vector<Variant>& read) const {
    if (!row.old.empty() || row.status == usUnmodified || row.origin < 0)
        return row.old.empty() ? Values(row) : row.old;
    read.assign(fields_.size(), Variant::Null());
    ReadRow(row.origin, read);
    return read;
}

void TDataSet::ReadRow(int, std::vector<Variant>&) const {}

bool TDataSet::ReadCell(int, int, Variant&) const {
    return false;
}

Variant TDataSet::CurrentValue(int index) const {
    Variant scratch;
    return CurrentValueRef(index, scratch);
}

// Picks the value by precedence: the row under applying_, then the insert buffer, then a pending
// edit, then the stored row. An index past the end of a row, or no row at all, reads as null.
const Variant& TDataSet::CurrentValueRef(int index, Variant& scratch) const {
    static const Variant null = Variant::Null();
    const auto at = [index](const std::vector<Variant>& values) -> const Variant& {
        return static_cast<size_t>(index) < values.size() ? values[index] : null;
    };
    if (applying_)
        return at(Values(*applying_));
    // While OnCalcFields runs state_ says dsCalcFields, so calcState_ tells whether the record was
    // being inserted, edited or browsed.
    TDataSetState st = state_ == dsCalcFields ? calcState_ : state_;
    if (st == dsInsert)
        return at(buffer_);
    if (st == dsEdit && static_cast<size_t>(index) < editSlot_.size() && editSlot_[index] != 0)
        return edits_[editSlot_[index] - 1].second;
    if (const TRow* r = CurrentRow()) {
        // A row only browsed keeps its source: the one value is read, not the whole row (an edit reads it all).
        if (st == dsBrowse && r->source >= 0 && ReadCell(r->source, index, scratch))
            return scratch;
        return at(Values(*r));
    }
    return null;
}

// In an edit just the touched fields take room: a first write to field 3 adds {3, null} to edits_
// and, if that is its first entry, sets editSlot_[3] to 1, the position plus one. A later new slot
// can move the entries, so do not keep the reference.
Variant& TDataSet::EditSlot(int index) {
    if (state_ == dsInsert)
        return buffer_[index];
    if (editSlot_.size() < fields_.size())
        editSlot_.resize(fields_.size(), 0);
    if (editSlot_[index] == 0) {
        edits_.emplace_back(index, Variant::Null());
        editSlot_[index] = static_cast<int>(edits_.size());
    }
    return edits_[editSlot_[index] - 1].second;
}

void TDataSet::ClearEdits() {
    for (const auto& [index, value] : edits_)
        if (static_cast<size_t>(index) < editSlot_.size())
            editSlot_[index] = 0;
    edits_.clear();
}

std::vector<Variant> TDataSet::EditedValues() const {
    std::vector<Variant> values = Values(*CurrentRow());
    for (const auto& [index, value] : edits_)
        values[index] = value;
    return values;
}

void TDataSet::MoveTo(int pos) {
    cursor_ = pos;
    calcValid_ = false;
}

void TDataSet::ScrollTo(int pos, bool bof, bool eof) {
    if (BeforeScroll)
        BeforeScroll(*this);
    MoveTo(pos);
    bof_ = bof;
    eof_ = eof;
    if (AfterScroll)
        AfterScroll(*this);
    Notify(deDataSetScroll);
}

void TDataSet::First() {
    CheckBrowse();
    ScrollTo(0, true, visible_.empty());
}

void TDataSet::Last() {
    CheckBrowse();
    ScrollTo(visible_.empty() ? 0 : static_cast<int>(visible_.size()) - 1, visible_.empty(), true);
}

// Returns the distance really covered. With five rows and the cursor at 3, a step of 4 aims at 7,
// stops at 4, sets eof_ and returns 1. A further step of 1 returns 0 with eof_ set, and neither
// AfterScroll nor a notice follows.
int TDataSet::MoveBy(int distance) {
    CheckBrowse();
    if (distance == 0)
        return 0;
    if (BeforeScroll)
        BeforeScroll(*this);
    int target = cursor_ + distance;
    int last = static_cast<int>(visible_.size()) - 1;
    bof_ = eof_ = false;
    if (target > last) {
        target = std::max(last, 0);
        eof_ = true;
    }
    if (target < 0) {
        target = 0;
        bof_ = true;
    }
    if (visible_.empty())
        bof_ = eof_ = true;
    int moved = target - cursor_;
    if (moved != 0) {
        MoveTo(target);
        if (AfterScroll)
            AfterScroll(*this);
        Notify(deDataSetScroll);
    }
    return moved;
}

void TDataSet::Next() {
    MoveBy(1);
}
void TDataSet::Prior() {
    MoveBy(-1);
}

void TDataSet::SetRecNo(int recNo) {
    CheckBrowse();
    if (recNo >= 1 && recNo <= RecordCount())
        MoveBy(recNo - 1 - cursor_);
}

// Without an event the error goes straight on. daRetry starts the action again from the top, so an
// action that throws must leave things fit for a second run; daAbort turns the error into an
// EAbort.
bool TDataSet::RunWithErrorEvent(const TDataSetErrorEvent& ev, const std::function<void()>& action) {
    for (;;) {
        try {
            action();
            return true;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (!ev)
                throw;
            switch (ev(*this, e)) {
            case daRetry:
                continue;
            case daAbort:
                throw EAbort("");
            case daFail:
                throw;
            }
        }
    }
}

void TDataSet::Edit() {
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    if (visible_.empty()) {
        Insert();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    RunWithErrorEvent(OnEditError, [this] {
        ClearEdits();
        state_ = dsEdit;
        modified_ = false;
    });
    if (AfterEdit)
        AfterEdit(*this);
    Notify(deRecordChange);
}

void TDataSet::Insert() {
    BeginInsert(false);
}

void TDataSet::Append() {
    BeginInsert(true);
}

// The new record's place is known before its events run and the views learn of it.
void TDataSet::BeginInsert(bool append) {
    CheckBrowse();
    if (BeforeInsert)
        BeforeInsert(*this);
    // A position in rows_, not in visible_, with -1 for the end. If visible_ is {2, 5, 7} and the
    // cursor at 1, the new row goes in at 5, ahead of the current record.
    insertAt_ = append || visible_.empty() ? -1 : visible_[cursor_];
    buffer_.assign(fields_.size(), Variant::Null());
    state_ = dsInsert;
    modified_ = false;
    calcValid_ = false;
    if (OnNewRecord)
        OnNewRecord(*this);
    if (AfterInsert)
        AfterInsert(*this);
    Notify(deRecordChange);
}

void TDataSet::InternalApply(TUpdateKind kind) {
    if (updateObject_)
        updateObject_->Apply(*this, kind);
}

// Without cached updates InternalApply() goes first and memory changes after it, so when it throws
// the stored rows and the pending values are as before and a retry can start over. With cached
// updates the row is just marked for ApplyUpdates().
void TDataSet::DoPost() {
    for (auto& f : fields_)
        if (f->Required() && f->FieldKind() == fkData && CurrentValue(f->Index()).IsClear())
            throw EDatabaseError("O campo '" + f->DisplayLabel() + "' deve ter um valor");
    if (state_ == dsEdit) {
        TRow* row = CurrentRow();
        if (!cachedUpdates_) {
            std::vector<Variant> read;
            TRow pending{EditedValues(), OldValues(*row, read), usModified};
            {
                TScopedValue<const TRow*> applying(applying_, &pending, nullptr);
                InternalApply(ukModify);
            }
            if (row->status == usUnmodified)
                row->origin = -1; // its source row no longer holds what it had
            row->values = std::move(pending.values);
        } else {
            // Originals are recorded at the first change alone. A second edit keeps them, and a
            // row inserted under the cache stays usInserted.
            if (row->status == usUnmodified) {
                // a row read from the source keeps its original there
                Values(*row);
                if (row->origin < 0)
                    row->old = row->values;
                row->status = usModified;
            }
            for (auto& [index, value] : edits_)
                row->values[index] = std::move(value);
        }
        ClearEdits();
    } else {
        auto row = std::make_unique<TRow>();
        row->values = buffer_;
        row->status = cachedUpdates_ ? usInserted : usUnmodified;
        if (!cachedUpdates_) {
            TScopedValue<const TRow*> applying(applying_, row.get(), nullptr);
            InternalApply(ukInsert);
        }
        TRow* added = row.get();
        if (insertAt_ < 0 || insertAt_ >= static_cast<int>(rows_.size()))
            rows_.push_back(std::move(row));
        else
            rows_.insert(rows_.begin() + insertAt_, std::move(row));
        state_ = dsBrowse;
        Resync();
        // After an append Resync() holds on to the record current before, so the cursor is set
        // here. If the filter hides the new record, the cursor stays where Resync() put it.
        for (size_t i = 0; i < visible_.size(); ++i)
            if (rows_[visible_[i]].get() == added)
                cursor_ = static_cast<int>(i);
    }
}

void TDataSet::Post() {
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    if (BeforePost)
        BeforePost(*this);
    const bool edited = state_ == dsEdit;
    RunWithErrorEvent(OnPostError, [this] { DoPost(); });
    state_ = dsBrowse;
    buffer_.clear();
    ClearEdits();
    modified_ = false;
    eof_ = bof_ = false;
    // Without a filter only an edited row's own status can hide it; while it shows, the other rows stay as they are.
    if (const TRow* row = CurrentRow(); edited && !filtered_ && indexFieldNames_.empty() && row && RowVisible(*row))
        calcValid_ = false;
    else
        Resync();
    if (AfterPost)
        AfterPost(*this);
    Notify(deDataSetChange);
}

void TDataSet::Cancel() {
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    state_ = dsBrowse;
    buffer_.clear();
    ClearEdits();
    modified_ = false;
    calcValid_ = false;
    if (AfterCancel)
        AfterCancel(*this);
    Notify(deDataSetChange);
}

// Under cached updates an inserted row simply vanishes, while others stay in rows_ as usDeleted,
// so that ApplyUpdates() can send them and CancelUpdates() revive them. Otherwise the delete is
// applied before the row is erased, so a failure leaves it in place.
void TDataSet::DoDelete() {
    TRow* row = CurrentRow();
    size_t index = static_cast<size_t>(visible_[cursor_]);
    if (cachedUpdates_) {
        if (row->status == usInserted) {
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            if (row->status == usUnmodified)
                row->old = Values(*row);
            row->status = usDeleted;
        }
    } else {
        {
            TScopedValue<const TRow*> applying(applying_, row, nullptr);
            InternalApply(ukDelete);
        }
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void TDataSet::Delete() {
    CheckActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (visible_.empty())
        throw EDatabaseError("Não é possível executar esta operação num conjunto de dados vazio");
    if (state_ == dsEdit)
        Cancel();
    if (BeforeDelete)
        BeforeDelete(*this);
    int pos = cursor_;
    RunWithErrorEvent(OnDeleteError, [this] { DoDelete(); });
    // The next row takes the deleted one's place.
    BuildVisible();
    // Deleting position 1 of five leaves 1, now the next row; deleting position 4, the last, gives
    // min(4, 3) = 3.
    cursor_ = visible_.empty() ? 0 : std::min<int>(pos, static_cast<int>(visible_.size()) - 1);
    eof_ = bof_ = visible_.empty();
    calcValid_ = false;
    if (AfterDelete)
        AfterDelete(*this);
    Notify(deDataSetChange);
}

// Searches the visible rows from the first one, wherever the cursor stands, and compares stored
// values. Names and values pair up by position. Without a match the cursor stays and no scroll
// event fires.
bool TDataSet::Locate(const std::string& fields, const std::vector<Variant>& values, const TLocateOptions& options) {
    CheckBrowse();
    auto names = SplitFields(fields);
    if (names.size() != values.size())
        throw EDatabaseError("Locate: campos e valores não correspondem");
    std::vector<int> idx;
    for (const auto& n : names)
        idx.push_back(FieldByName(n).Index());
    for (size_t i = 0; i < visible_.size(); ++i) {
        const TRow& row = *rows_[visible_[i]];
        bool all = true;
        for (size_t k = 0; k < idx.size() && all; ++k)
            all = Matches(Values(row)[idx[k]], values[k], options);
        if (all) {
            ScrollTo(static_cast<int>(i), false, false);
            return true;
        }
    }
    return false;
}

// Leaves the cursor and a pending edit alone, which lets GetFieldValue() call it in the middle of
// a read. Lists of unequal length give null, where Locate() raises; two empty lists match the
// first visible row. Texts are compared whole and with case.
Variant TDataSet::Lookup(const std::string& keyFields, const std::vector<Variant>& values,
                         const std::string& resultField) {
    auto names = SplitFields(keyFields);
    std::vector<int> idx;
    for (const auto& n : names)
        idx.push_back(FieldByName(n).Index());
    int result = FieldByName(resultField).Index();
    for (int vi : visible_) {
        const TRow& row = *rows_[vi];
        bool all = idx.size() == values.size();
        for (size_t k = 0; k < idx.size() && all; ++k)
            all = Matches(Values(row)[idx[k]], values[k], {});
        if (all)
            return Values(row)[result];
    }
    return Variant::Null();
}

// A bookmark is the row's address: it survives sorting and inserts, since rows are held by
// pointer, but ends with the row.
TBookmark TDataSet::GetBookmark() const {
    return CurrentRow();
}

// Shows the reader another record through the usual fields, with no cursor move or scroll event,
// as applying_ comes first in CurrentValueRef(). recNo starts at 1; outside the range the reader
// is not called.
void TDataSet::ReadRecord(int recNo, const std::function<void()>& reader) {
    if (recNo < 1 || recNo > RecordCount())
        return;
    TScopedValue<const TRow*> reading(applying_, rows_[visible_[recNo - 1]].get());
    // The reader's calculated values are computed afresh, so the current ones are set aside, not copied.
    TScopedValue<std::vector<Variant>> calc(calc_, {});
    TScopedValue<bool> valid(calcValid_, false);
    reader();
}

bool TDataSet::BookmarkValid(TBookmark bm) const {
    for (int vi : visible_)
        if (rows_[vi].get() == bm)
            return true;
    return false;
}

void TDataSet::GotoBookmark(TBookmark bm) {
    CheckBrowse();
    for (size_t i = 0; i < visible_.size(); ++i) {
        if (rows_[visible_[i]].get() == bm) {
            ScrollTo(static_cast<int>(i), false, false);
            return;
        }
    }
    throw EDatabaseError("Registro não encontrado");
}

// Disabling nests: a count of 2 goes to 1 in silence, then to 0 with one deDataSetChange in place
// of the notices held back. It is sent even if there were none.
void TDataSet::EnableControls() {
    if (disableCount_ > 0 && --disableCount_ == 0) {
        pendingNotify_ = false;
        Notify(deDataSetChange);
    }
}

// An observer added during a notice waits in a side list, because growing observers_ could move
// the callback that is running. It misses the notice under way.
int TDataSet::AddObserver(std::function<void(TDataEvent, TField*)> observer) {
    (noticeDepth_ > 0 ? addedDuringNotice_ : observers_).emplace_back(nextObserver_, std::move(observer));
    return nextObserver_++;
}

void TDataSet::RemoveObserver(int id) {
    const auto same = [id](const auto& o) { return o.first == id; };
    addedDuringNotice_.erase(std::remove_if(addedDuringNotice_.begin(), addedDuringNotice_.end(), same),
                             addedDuringNotice_.end());
    if (noticeDepth_ > 0) {
        // The observer may be the one running: its entry stays, silent, until the notice ends.
        for (auto& o : observers_)
            if (o.first == id) {
                o.first = 0;
                removedDuringNotice_ = true;
            }
        return;
    }
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), same), observers_.end());
}

void TDataSet::Notify(TDataEvent e, TField* f) {
    ++changeCount_;
    if (disableCount_ > 0) {
        pendingNotify_ = true;
        return;
    }
    if (observers_.empty())
        return;
    // Tracks nesting, since an observer may cause another notice. The destructor also runs when an
    // observer throws, and just the outermost notice changes the list.
    struct TNotice {
        TDataSet& d;
        explicit TNotice(TDataSet& ds) : d(ds) { ++d.noticeDepth_; }
        ~TNotice() {
            if (--d.noticeDepth_ > 0)
                return;
            if (d.removedDuringNotice_) {
                d.removedDuringNotice_ = false;
                d.observers_.erase(std::remove_if(d.observers_.begin(), d.observers_.end(),
                                                  [](const auto& o) { return o.first == 0; }),
                                   d.observers_.end());
            }
            for (auto& o : d.addedDuringNotice_)
                d.observers_.push_back(std::move(o));
            d.addedDuringNotice_.clear();
        }
    } notice(*this);
    // The list neither grows nor shrinks while it is walked.
    const size_t n = observers_.size();
    for (size_t i = 0; i < n; ++i)
        if (observers_[i].first != 0)
            observers_[i].second(e, f);
}

void TDataSet::NotifyFieldVisibility() {
    Notify(deLayoutChange);
}

void TDataSet::SetFilter(const std::string& text) {
    // The text is parsed before filter_ or filterText_ changes, so a malformed one raises and
    // leaves the old filter in force. A blank text drops the expression, while OnFilterRecord goes
    // on being asked.
    filter_ = Trim(text).empty() ? nullptr : std::make_unique<TFilterExpression>(text);
    filterText_ = text;
    if (Active() && filtered_) {
        CheckBrowse();
        Resync();
        Notify(deDataSetChange);
    }
}

void TDataSet::SetFiltered(bool v) {
    if (filtered_ == v)
        return;
    filtered_ = v;
    if (Active()) {
        CheckBrowse();
        Resync();
        MoveTo(0);
        bof_ = true;
        eof_ = visible_.empty();
        Notify(deDataSetChange);
    }
}

void TDataSet::SetCachedUpdates(bool v) {
    cachedUpdates_ = v;
}

bool TDataSet::UpdatesPending() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const auto& r) { return r->status != usUnmodified; });
}

TUpdateStatus TDataSet::UpdateStatus() const {
    if (applying_)
        return applying_->status;
    if (state_ == dsInsert)
        return usInserted;
    const TRow* r = CurrentRow();
    return r ? r->status : usUnmodified;
}

void TDataSet::SetUpdateRecordTypes(const TUpdateRecordTypes& types) {
    recordTypes_ = types;
    if (Active()) {
        CheckBrowse();
        Resync();
        Notify(deDataSetChange);
    }
}

// Goes through rows_ and not visible_, so that deleted and filtered-out rows are sent too.
// Statuses are left alone: until CommitUpdates() settles them, another call would send the same
// rows again.
void TDataSet::ApplyUpdates() {
    CheckBrowse();
    for (auto& row : rows_) {
        if (row->status == usUnmodified)
            continue;
        TUpdateKind kind = row->status == usModified ? ukModify : row->status == usInserted ? ukInsert : ukDelete;
        TScopedValue<const TRow*> applying(applying_, row.get(), nullptr);
        // Runs again for uaRetry alone. uaSkip and uaApplied go on to the next row, uaAbort ends
        // the whole run, and anything else, or no handler, passes the error on.
        for (;;) {
            try {
                if (updateObject_)
                    updateObject_->Apply(*this, kind);
                break;
            } catch (const std::exception& e) {
                TUpdateAction action = OnUpdateError ? OnUpdateError(*this, e, kind) : uaFail;
                if (action == uaRetry)
                    continue;
                if (action == uaSkip || action == uaApplied)
                    break;
                if (action == uaAbort)
                    throw EAbort("");
                throw;
            }
        }
    }
}

// Ends the cache: rows of the dropped status go, the others become unmodified (with their old values back
// when restoring).
void TDataSet::SettleCache(TUpdateStatus dropped, bool restore) {
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [dropped](const auto& r) { return r->status == dropped; }),
                rows_.end());
    for (auto& r : rows_) {
        if (restore && r->status != usUnmodified) {
            std::vector<Variant> read;
            r->values = OldValues(*r, read);
        } else if (r->status != usUnmodified) {
            // The source row still holds the values from before the change. Were origin kept, the
            // next edit would skip its copy in DoPost() and report those as the originals.
            r->origin = -1;
        }
        r->status = usUnmodified;
        r->old.clear();
    }
    if (Active()) {
        Resync();
        Notify(deDataSetChange);
    }
}

void TDataSet::CommitUpdates() {
    SettleCache(usDeleted, false);
}

void TDataSet::CancelUpdates() {
    if (state_ == dsEdit || state_ == dsInsert)
        Cancel();
    SettleCache(usInserted, true);
}

// Works one step at a time: a pending edit is merely cancelled, and a cached change made earlier
// needs a second call. An inserted row has no former state and is erased.
void TDataSet::RevertRecord() {
    if (state_ == dsEdit || state_ == dsInsert) {
        Cancel();
        return;
    }
    TRow* r = CurrentRow();
    if (!r || r->status == usUnmodified)
        return;
    if (r->status == usInserted) {
        rows_.erase(rows_.begin() + visible_[cursor_]);
    } else {
        std::vector<Variant> read;
        r->values = OldValues(*r, read);
        r->status = usUnmodified;
        r->old.clear();
    }
    Resync();
    Notify(deDataSetChange);
}

void TDataSet::CalcCurrent() {
    calc_.assign(fields_.size(), Variant::Null());
    calcValid_ = true;
    if (!OnCalcFields)
        return;
    // Kept so that the handler's reads of data fields still find the insert buffer or pending
    // edits.
    calcState_ = state_;
    TScopedValue<TDataSetState> calculating(state_, dsCalcFields);
    OnCalcFields(*this);
}

Variant TDataSet::GetFieldValue(const TField& f) {
    switch (f.FieldKind()) {
    case fkCalculated:
    case fkInternalCalc:
        // Results are computed on the first read after a change and then reused. Inside the
        // handler no new run starts; it sees what it has set so far.
        if (state_ != dsCalcFields && !calcValid_)
            CalcCurrent();
        return calc_[f.Index()];
    case fkLookup: {
        if (!f.LookupDataSet)
            return Variant::Null();
        // The key values, in KeyFields order, pair with LookupKeyFields by position. The result is
        // not cached, so each read searches the other data set.
        std::vector<Variant> keys;
        for (const auto& k : SplitFields(f.KeyFields))
            keys.push_back(FieldByName(k).Value());
        return f.LookupDataSet->Lookup(f.LookupKeyFields, keys, f.LookupResultField);
    }
    case fkData:
        break;
    }
    return CurrentValue(f.Index());
}

const Variant& TDataSet::FieldValueRef(const TField& f, Variant& scratch) {
    if (f.FieldKind() == fkData)
        return CurrentValueRef(f.Index(), scratch);
    scratch = GetFieldValue(f);
    return scratch;
}

// Null whenever the stored row may differ from what a field read would give: in an edit, an insert
// or under applying_.
const std::vector<Variant>* TDataSet::CurrentRowValues() {
    if (applying_ || state_ != dsBrowse)
        return nullptr;
    const TRow* r = CurrentRow();
    return r ? &Values(*r) : nullptr;
}

Variant TDataSet::GetOldValue(const TField& f) const {
    const TRow* r = applying_ ? applying_ : CurrentRow();
    if (state_ == dsInsert && !applying_)
        return Variant::Null();
    if (!r || r->status == usInserted)
        return Variant::Null();
    // A changed row keeps its first values in its source until copied: the one value is read, not the row.
    if (Variant v; r->old.empty() && r->status != usUnmodified && r->origin >= 0 && ReadCell(r->origin, f.Index(), v))
        return v;
    std::vector<Variant> read;
    const auto& src = OldValues(*r, read);
    return static_cast<size_t>(f.Index()) < src.size() ? src[f.Index()] : Variant::Null();
}

// In the calculation handler values go straight to calc_, with no notice and without marking the
// record as modified. Elsewhere just data fields can be written, and that in an edit or insert.
void TDataSet::SetFieldValue(TField& f, const Variant& v) {
    if (state_ == dsCalcFields) {
        if (f.FieldKind() != fkCalculated && f.FieldKind() != fkInternalCalc)
            throw EDatabaseError("Campo '" + f.FieldName() + "' não pode ser modificado no cálculo");
        calc_[f.Index()] = v;
        return;
    }
    if (f.FieldKind() != fkData)
        throw EDatabaseError("Campo '" + f.FieldName() + "' não pode ser modificado");
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError("Conjunto de dados não está em modo de edição ou inserção");
    if (f.ReadOnly())
        throw EDatabaseError("Campo '" + f.FieldName() + "' não pode ser modificado");
    if (f.OnValidate) {
        // The value the field had, put back when OnValidate refuses the new one.
        Variant previous = CurrentValue(f.Index());
        // Written ahead of the check, so that OnValidate can read the new value from the field.
        EditSlot(f.Index()) = v;
        try {
            f.OnValidate(f);
        } catch (...) {
            EditSlot(f.Index()) = std::move(previous); // OnValidate may have moved the slot
            throw;
        }
    } else {
        EditSlot(f.Index()) = v;
    }
    // From here on CheckBrowse() will post the record and not drop it. Both flags are set before
    // OnChange, so a handler that reads calculated fields has them computed from the new value.
    modified_ = true;
    calcValid_ = false;
    if (f.OnChange)
        f.OnChange(f);
    Notify(deFieldChange, &f);
}
