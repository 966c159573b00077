#pragma once

#include "platform/data/TDataSet.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>

// A grid's view of a dataset: one column per visible field (or the given list), 'T'/'F' fields as
// check boxes, edits written back through the dataset.
class TDataSetModel : public QAbstractTableModel {
public:
    explicit TDataSetModel(TDataSet& dataSet, QObject* parent = nullptr);
    ~TDataSetModel() override;

    void SetColumns(const std::vector<std::string>& fieldNames);
    TField* ColumnField(int column) const;
    // Background of a cell; an invalid colour keeps the default.
    std::function<QColor(TDataSet&, TField&)> OnCellColor;
    // Runs the reader with the dataset's fields on the given row (0-based); the row being edited shows its buffer.
    // A record being inserted shows as a row of its own, where it will stand once posted.
    void ReadRow(int row, const std::function<void()>& reader) const;
    // The row of the record being inserted (-1 when none) and the row of the current record.
    int InsertRow() const { return Gone() ? -1 : ds_.InsertRecNo() - 1; }
    int CurrentRow() const { return InsertRow() >= 0 ? InsertRow() : Gone() ? -1 : ds_.RecNo() - 1; }
    // The 1-based record shown on a row other than the inserted one.
    int RecordOfRow(int row) const {
        const int inserted = InsertRow();
        return inserted >= 0 && row > inserted ? row : row + 1;
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // True while a data change must rebuild the whole model (a view's open cell editor closes with it).
    virtual bool ResetsOnDataChange() const { return false; }

private:
    // The dataset was destroyed before the model (a form's members go before its widgets): the model is empty.
    bool Gone() const { return link_.DataSet() == nullptr; }
    bool IsCheck(const TField& f) const;
    void Rebuild();
    // The columns Rebuild would take are the ones held (same field list, same fields visible).
    bool SameColumns() const;
    // A change of values only (same rows, same columns) repaints the rows; anything else rebuilds the model.
    void DataSetChanged(TDataEvent e);

    TDataSet& ds_;
    std::vector<std::string> names_;
    std::vector<TField*> columns_;
    std::vector<TField*> listed_; // the listed fields found, shown or hidden (a given list only)
    unsigned fieldsVersion_ = 0;  // the dataset's field list columns_ was taken from
    int rows_ = 0;                // as the views last learnt it
    TDataLink link_;
};
