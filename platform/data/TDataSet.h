#pragma once

#include "platform/data/TField.h"
#include "platform/rtl/Exception.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TFilterExpression;

// An error of the dataset layer (state, unknown field, bad filter).
KORVEL_EXCEPTION_CLASS(EDatabaseError, Exception);

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind { ukModify = 0, ukInsert = 1, ukDelete = 2 };
enum TUpdateRecordType { rtModified, rtInserted, rtDeleted, rtUnmodified };
enum TLocateOption { loCaseInsensitive, loPartialKey };
enum TDataAction { daFail, daAbort, daRetry };
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };
// What observers (grids, detail datasets) hear.
enum TDataEvent { deDataSetChange, deRecordChange, deDataSetScroll, deLayoutChange, deFieldChange };

using TLocateOptions = std::set<TLocateOption>;
using TUpdateRecordTypes = std::set<TUpdateRecordType>;
using TBookmark = const void*;

class TDataSet;

// Writes one cached change to the database.
class TDataSetUpdateObject {
public:
    virtual ~TDataSetUpdateObject() = default;
    // The dataset's current record is the changed row; deleted rows are readable while applied.
    virtual void Apply(TDataSet& dataSet, TUpdateKind kind) = 0;
};

// An observer registration that forgets its dataset when the dataset goes first.
class TDataLink {
public:
    TDataLink() = default;
    TDataLink(TDataSet& dataSet, std::function<void(TDataEvent, TField*)> observer);
    ~TDataLink() { Reset(); }
    TDataLink(TDataLink&& other) noexcept;
    TDataLink& operator=(TDataLink&& other) noexcept;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    void Reset();
    // The dataset, or null once it is destroyed or the link reset.
    TDataSet* DataSet() const { return alive_.expired() ? nullptr : dataSet_; }

private:
    TDataSet* dataSet_ = nullptr;
    int id_ = 0;
    std::weak_ptr<int> alive_;
};

// Rows held in memory with the browse, edit and insert states, field events, filters, bookmarks
// and cached updates. Subclasses fill the rows (a query, or field definitions for a memory table).
class TDataSet {
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
    using TDataSetErrorEvent = std::function<TDataAction(TDataSet&, const std::exception&)>;
    using TUpdateErrorEvent = std::function<TUpdateAction(TDataSet&, const std::exception&, TUpdateKind)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    std::string Name;

    // Field definitions of a memory dataset, or extra calculated and look-up fields of any dataset.
    TField& AddField(const std::string& name, TFieldType type, int size = 0, TFieldKind kind = fkData);

    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool v) { v ? Open() : Close(); }
    TDataSetState State() const { return state_; }

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int i) { return *fields_.at(i); }
    // Changes whenever a field is added or dropped, so that a TField* found by name can be kept until then.
    unsigned FieldsVersion() const { return fieldsVersion_; }
    TField* FindField(const std::string& name);
    TField& FieldByName(const std::string& name);
    Variant FieldValues(const std::string& name) { return FieldByName(name).Value(); }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return visible_.empty() && state_ != dsInsert; }
    int RecordCount() const { return static_cast<int>(visible_.size()); }
    // 1-based position of the current record; 0 when empty.
    int RecNo() const { return visible_.empty() ? 0 : cursor_ + 1; }
    // While a new record is being inserted: the 1-based position it takes among the records (after the last one
    // for Append, at the current one for Insert); 0 otherwise.
    int InsertRecNo() const {
        if (state_ != dsInsert)
            return 0;
        return insertAt_ < 0 || visible_.empty() ? RecordCount() + 1 : cursor_ + 1;
    }
    void SetRecNo(int recNo);
    int MoveBy(int distance);

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }

    // fields separated by ";", one value per field.
    bool Locate(const std::string& fields, const std::vector<Variant>& values, const TLocateOptions& options = {});
    bool Locate(const std::string& fields, const Variant& value, const TLocateOptions& options = {}) {
        return Locate(fields, std::vector<Variant>{value}, options);
    }
    // Result field of the first row matching, without moving; null when none matches.
    Variant Lookup(const std::string& keyFields, const std::vector<Variant>& values, const std::string& resultField);

    // Runs reader with the fields showing the given record (1-based), without moving the cursor.
    void ReadRecord(int recNo, const std::function<void()>& reader);

    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark bm);
    bool BookmarkValid(TBookmark bm) const;

    void DisableControls() { ++disableCount_; }
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    // Observers hear changes unless controls are disabled; EnableControls sends deDataSetChange.
    int AddObserver(std::function<void(TDataEvent, TField*)> observer);
    void RemoveObserver(int id);
    // Grows with every notice the dataset gives (a value, row, state, position or layout change), sent to the
    // observers or held back while controls are disabled: equal counts mean nothing changed in between.
    unsigned long ChangeCount() const { return changeCount_; }
    // Expires when the dataset is destroyed (see TDataLink).
    std::weak_ptr<int> Liveness() const { return alive_; }

    const std::string& Filter() const { return filterText_; }
    void SetFilter(const std::string& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool v);
    bool FilterCaseInsensitive = false;
    std::function<bool(TDataSet&)> OnFilterRecord;

    // Fields (";"-separated) the rows show sorted by; rows with equal keys keep their natural order, also
    // through inserts and edits. Empty: the natural order.
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string& names);

    // Cached updates.
    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool v);
    TDataSetUpdateObject* UpdateObject() const { return updateObject_; }
    void SetUpdateObject(TDataSetUpdateObject* obj) { updateObject_ = obj; }
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;
    const TUpdateRecordTypes& UpdateRecordTypes() const { return recordTypes_; }
    void SetUpdateRecordTypes(const TUpdateRecordTypes& types);
    // Writes every pending change through the update object; on failure the rows stay pending.
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();
    void RevertRecord();

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;
    TUpdateErrorEvent OnUpdateError;

    // Used by TField.
    Variant GetFieldValue(const TField& f);
    // The same value without a copy where the dataset holds it; otherwise it is put in scratch. Valid until the
    // dataset changes.
    const Variant& FieldValueRef(const TField& f, Variant& scratch);
    // The values of the current record's data fields by field index, read in place, while it is a row only browsed
    // (no edit, insert or calculation in progress); nullptr otherwise. Valid until the dataset changes.
    const std::vector<Variant>* CurrentRowValues();
    Variant GetOldValue(const TField& f) const;
    void SetFieldValue(TField& f, const Variant& v);
    void NotifyFieldVisibility();

protected:
    struct TRow {
        std::vector<Variant> values;
        std::vector<Variant> old; // original values of a modified row
        TUpdateStatus status = usUnmodified;
        // A row of the subclass's source whose values are read at their first use (see ReadRow); -1 once read.
        int source = -1;
        // The source row a read row came from: the original values of a modified row that keeps no copy of them.
        int origin = -1;
    };
    // Fills the rows when opening; the default keeps the rows a memory dataset already holds.
    virtual void InternalOpen() {}
    // The values of a source row into values, sized to the fields and null, for rows opened with a source.
    virtual void ReadRow(int source, std::vector<Variant>& values) const;
    // One value of a source row not yet read, into value; false when the source cannot give it alone.
    virtual bool ReadCell(int source, int index, Variant& value) const;
    virtual void InternalClose() { rows_.clear(); }
    // Writes a posted or deleted row when updates are not cached; the default uses the update object.
    virtual void InternalApply(TUpdateKind kind);

    void ClearFields();
    std::vector<std::unique_ptr<TRow>>& Rows() { return rows_; }
    void Notify(TDataEvent e, TField* f = nullptr);
    void Resync();

private:
    bool RowVisible(const TRow& row);
    bool RowVisible(const TRow& row, std::vector<TField*>& bound);
    // visible_ from the rows: filtered, then in the index order.
    void BuildVisible();
    void MoveTo(int pos);
    // Moves with the scroll events.
    void ScrollTo(int pos, bool bof, bool eof);
    TRow* CurrentRow() const;
    // A row's values, read from the source first when they are not yet.
    std::vector<Variant>& Values(const TRow& row) const;
    // A changed row's values from before the change (read into read when only its source row holds them).
    const std::vector<Variant>& OldValues(const TRow& row, std::vector<Variant>& read) const;
    // The current record's value of a data field: the edit in progress, the row, or null.
    Variant CurrentValue(int index) const;
    const Variant& CurrentValueRef(int index, Variant& scratch) const;
    // Where a field's new value goes: the inserted record, or the edit's own value of it.
    Variant& EditSlot(int index);
    void ClearEdits();
    // The edited row with the edit in progress applied.
    std::vector<Variant> EditedValues() const;
    void CheckActive() const;
    void CheckBrowse();
    void CalcCurrent();
    bool RunWithErrorEvent(const TDataSetErrorEvent& ev, const std::function<void()>& action);
    void DoPost();
    void BeginInsert(bool append);
    void DoDelete();
    void SettleCache(TUpdateStatus dropped, bool restore);
    void IndexLastField();

    std::vector<std::unique_ptr<TField>> fields_;
    // Open-addressed hash of the field names without regard to case: slots hold a field's index + 1, 0 is free.
    // Built by the first search, dropped when fields go.
    std::vector<int> nameSlots_;
    unsigned fieldsVersion_ = 0;
    std::vector<std::unique_ptr<TRow>> rows_;
    std::vector<int> visible_; // rows shown, in order
    int cursor_ = 0;
    bool eof_ = true, bof_ = true;
    TDataSetState state_ = dsInactive;
    std::vector<Variant> buffer_; // record being inserted
    // An edit keeps only the values it changes; the row itself changes when posted.
    std::vector<std::pair<int, Variant>> edits_;
    std::vector<int> editSlot_; // by field index: position in edits_ + 1, 0 when unchanged
    int insertAt_ = -1;         // row index for an insert; -1 appends
    bool modified_ = false;
    std::vector<Variant> calc_;
    bool calcValid_ = false;
    TDataSetState calcState_ = dsBrowse; // state under dsCalcFields
    int disableCount_ = 0;
    bool pendingNotify_ = false;
    std::vector<std::pair<int, std::function<void(TDataEvent, TField*)>>> observers_;
    // While notices are sent the list is walked in place: observers added meanwhile wait here, removed ones keep
    // their entry with id 0 until the outermost notice ends.
    std::vector<std::pair<int, std::function<void(TDataEvent, TField*)>>> addedDuringNotice_;
    int noticeDepth_ = 0;
    unsigned long changeCount_ = 0;
    bool removedDuringNotice_ = false;
    int nextObserver_ = 1;
    std::string filterText_;
    std::unique_ptr<TFilterExpression> filter_;
    bool filtered_ = false;
    std::string indexFieldNames_;
    bool cachedUpdates_ = false;
    TDataSetUpdateObject* updateObject_ = nullptr;
    TUpdateRecordTypes recordTypes_{rtModified, rtInserted, rtUnmodified};
    const TRow* applying_ = nullptr; // row whose values fields read while updates are applied
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
