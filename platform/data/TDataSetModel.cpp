#include "platform/data/TDataSetModel.h"

#include "platform/rtl/TDateTime.h"

#include <QDateTime>

#include <cmath>

namespace {

// A date, time or date and time of an editor as the field's value: a date keeps the time of day the field
// had, a time keeps its day (none for a time field).
TDateTime DateTimeOf(const QVariant& value, TDateTime old, TFieldType type) {
    const double day = type == ftTime ? 0 : std::floor(old.Val);
    const double time = type == ftDate ? 0 : old.Val - std::floor(old.Val);
    auto dateOf = [](QDate d) { return EncodeDate(d.year(), d.month(), d.day()).Val; };
    auto timeOf = [](QTime t) { return EncodeTime(t.hour(), t.minute(), t.second(), t.msec()).Val; };
    switch (value.typeId()) {
    case QMetaType::QDate:
        return dateOf(value.toDate()) + time;
    case QMetaType::QTime:
        return day + timeOf(value.toTime());
    default: {
        QDateTime dt = value.toDateTime();
        return dateOf(dt.date()) + (type == ftDate ? 0 : timeOf(dt.time()));
    }
    }
}

} // namespace

TDataSetModel::TDataSetModel(TDataSet& dataSet, QObject* parent) : QAbstractTableModel(parent), ds_(dataSet) {
    link_ = TDataLink(ds_, [this](TDataEvent e, TField*) { DataSetChanged(e); });
    Rebuild();
}

TDataSetModel::~TDataSetModel() = default;

void TDataSetModel::SetColumns(const std::vector<std::string>& fieldNames) {
    beginResetModel();
    names_ = fieldNames;
    Rebuild();
    endResetModel();
}

void TDataSetModel::Rebuild() {
    columns_.clear();
    listed_.clear();
    rows_ = rowCount();
    if (!names_.empty()) {
        // A listed field that is hidden shows no column until it is visible again.
        for (const auto& n : names_)
            if (TField* f = ds_.FindField(n)) {
                listed_.push_back(f);
                if (f->Visible())
                    columns_.push_back(f);
            }
    } else {
        for (int i = 0; i < ds_.FieldCount(); ++i)
            if (ds_.Fields(i).Visible())
                columns_.push_back(&ds_.Fields(i));
    }
    fieldsVersion_ = ds_.FieldsVersion();
}

bool TDataSetModel::SameColumns() const {
    // The same field list holds the same field objects under the same names: only their visibility can differ.
    if (ds_.FieldsVersion() != fieldsVersion_)
        return false;
    size_t n = 0;
    auto same = [&](TField* f) { return !f->Visible() || (n < columns_.size() && columns_[n++] == f); };
    if (!names_.empty()) {
        for (TField* f : listed_)
            if (!same(f))
                return false;
    } else {
        for (int i = 0; i < ds_.FieldCount(); ++i)
            if (!same(&ds_.Fields(i)))
                return false;
    }
    return n == columns_.size();
}

void TDataSetModel::DataSetChanged(TDataEvent e) {
    if (e == deDataSetScroll)
        return;
    if (e != deLayoutChange && !ResetsOnDataChange() && rowCount() == rows_) {
        // A reopened dataset may hold new field objects: the columns stay only when they are the same fields.
        if (SameColumns()) {
            if (rows_ > 0 && !columns_.empty())
                Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(columns_.size()) - 1));
            return;
        }
    }
    beginResetModel();
    Rebuild();
    endResetModel();
}

TField* TDataSetModel::ColumnField(int column) const {
    // fields rebuilt since the columns were taken (a reopen with other columns) are not read until the model learns
    return !Gone() && ds_.FieldsVersion() == fieldsVersion_ && column >= 0 && column < static_cast<int>(columns_.size())
               ? columns_[column]
               : nullptr;
}

bool TDataSetModel::IsCheck(const TField& f) const {
    return f.DataType() == ftString && f.Size() == 1;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || Gone() || !ds_.Active() ? 0 : ds_.RecordCount() + (InsertRow() >= 0 ? 1 : 0);
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || Gone() ? 0 : static_cast<int>(columns_.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    TField* f = ColumnField(index.column());
    if (!f || !ds_.Active())
        return {};
    auto& ds = const_cast<TDataSet&>(ds_);
    QVariant out;
    ReadRow(index.row(), [&] {
        if (role == Qt::DisplayRole && !IsCheck(*f))
            out = QString::fromStdString(f->DisplayText());
        else if (role == Qt::EditRole)
            out = QString::fromStdString(f->AsString());
        else if (role == Qt::CheckStateRole && IsCheck(*f))
            out = f->AsString() == "T" ? Qt::Checked : Qt::Unchecked;
        else if (role == Qt::BackgroundRole && OnCellColor) {
            QColor c = OnCellColor(ds, *f);
            if (c.isValid())
                out = c;
        } else if (role == Qt::TextAlignmentRole && f->IsNumeric())
            out = static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    });
    return out;
}

void TDataSetModel::ReadRow(int row, const std::function<void()>& reader) const {
    if (Gone())
        return;
    auto& ds = const_cast<TDataSet&>(ds_);
    // In edit or insert the current row shows the edit buffer.
    if (const int inserted = InsertRow(); inserted >= 0) {
        if (row == inserted)
            reader();
        else
            ds.ReadRecord(RecordOfRow(row), reader);
    } else if (ds.State() != dsBrowse && row + 1 == ds.RecNo())
        reader();
    else
        ds.ReadRecord(row + 1, reader);
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TField* f = ColumnField(index.column());
    if (!f || f->ReadOnly())
        return false;
    // the record being inserted takes the value and stays in insert until it is posted
    const bool inserted = index.row() == InsertRow();
    if (!inserted) {
        ds_.SetRecNo(RecordOfRow(index.row()));
        ds_.Edit();
    }
    const int type = value.typeId();
    if (role == Qt::CheckStateRole && IsCheck(*f))
        f->SetAsString(value.toInt() == Qt::Checked ? "T" : "F");
    else if (role == Qt::EditRole &&
             (type == QMetaType::QDate || type == QMetaType::QTime || type == QMetaType::QDateTime))
        f->SetAsDateTime(DateTimeOf(value, f->IsNull() ? TDateTime() : f->AsDateTime(), f->DataType()));
    else if (role == Qt::EditRole)
        f->SetAsString(value.toString().toStdString());
    else
        return false;
    if (!inserted)
        ds_.Post();
    return true;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    TField* f = ColumnField(section);
    return f ? QString::fromStdString(f->DisplayLabel()) : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    TField* f = ColumnField(index.column());
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (f && !f->ReadOnly() && f->FieldKind() == fkData)
        fl |= IsCheck(*f) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}
