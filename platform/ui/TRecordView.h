#pragma once

#include "platform/rtl/TStringList.h"

#include <QDialog>
#include <QScrollArea>

#include <string>
#include <vector>

class TDataSet;
class TDbNavigator;
class QLabel;

enum TRecordViewStyle { rvsVertical, rvsHorizontal };

// The fields of a dataset's current record as labelled edits: the fields of the column lines in
// Selected (their titles as labels), or every visible field when the list is empty.
class TRecordViewPanel : public QScrollArea {
public:
    explicit TRecordViewPanel(QWidget* parent = nullptr);

    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return dataSet_; }
    TStringList& Selected() { return selected_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    TRecordViewStyle Style = rvsVertical;
    // One edit width for every field.
    bool ConsistentEditWidth = false;
    int MemoLines = 4;

    // Builds the labels and edits again from the list and the dataset.
    void Rebuild();
    // Writes the texts of the edits into the record.
    void UpdateRecord();
    // The edit of a field; null when not shown.
    QWidget* EditorOf(const std::string& fieldName) const;
    QLabel* LabelOf(const std::string& fieldName) const;
    const std::vector<QWidget*>& Editors() const { return editors_; }

private:
    TDataSet* dataSet_ = nullptr;
    TStringList selected_;
    bool readOnly_ = false;
    std::vector<QWidget*> editors_;
    std::vector<QLabel*> labels_;
};

// A dialog with a navigator over a record-view panel.
class TRecordViewDialog : public QDialog {
public:
    explicit TRecordViewDialog(QWidget* parent = nullptr);

    TRecordViewPanel& Panel() const { return *panel_; }
    TDbNavigator& Navigator() const { return *navigator_; }
    void SetDataSet(TDataSet* dataSet);

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    TRecordViewPanel* panel_;
    TDbNavigator* navigator_;
};
