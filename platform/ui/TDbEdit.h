#pragma once

#include "platform/data/TDataSet.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <string>

class TDataSet;
class TField;

// A one-line edit of a dataset field: shows the current record's value and writes an edited text back
// (putting the dataset in edit state) when editing ends or UpdateRecord is called.
class TDbEdit : public QLineEdit {
public:
    explicit TDbEdit(QWidget* parent = nullptr);
    ~TDbEdit() override;

    void SetDataField(TDataSet* dataSet, const std::string& fieldName);
    TField* Field() const;
    const std::string& DataField() const { return fieldName_; }
    // Read-only of its own, besides the field's.
    void SetEditReadOnly(bool v);
    // Writes the text when the user changed it; a text the field refuses is reported in an error box.
    void UpdateRecord();
    void Refresh();

protected:
    void focusInEvent(QFocusEvent* e) override;

private:
    TDataSet* dataSet_ = nullptr;
    std::string fieldName_;
    TDataLink link_;
    // The field found by name, kept while the dataset's fields stay the same.
    mutable TField* field_ = nullptr;
    mutable unsigned fieldsVersion_ = 0;
    mutable bool fieldFound_ = false;
    bool readOnly_ = false;
    bool refreshing_ = false;
};

// A memo of a dataset field, with the same behaviour.
class TDbMemo : public QPlainTextEdit {
public:
    explicit TDbMemo(QWidget* parent = nullptr);
    ~TDbMemo() override;

    void SetDataField(TDataSet* dataSet, const std::string& fieldName);
    TField* Field() const;
    void SetEditReadOnly(bool v);
    void UpdateRecord();
    void Refresh();

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    TDataSet* dataSet_ = nullptr;
    std::string fieldName_;
    TDataLink link_;
    // The field found by name, kept while the dataset's fields stay the same.
    mutable TField* field_ = nullptr;
    mutable unsigned fieldsVersion_ = 0;
    mutable bool fieldFound_ = false;
    bool readOnly_ = false;
    bool refreshing_ = false;
};

// An edit with an input mask in the "!99/99/0000;1;_" form; the mask is kept for the key filters.
class TMaskEdit : public QLineEdit {
public:
    explicit TMaskEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(std::string mask) { editMask_ = std::move(mask); }

private:
    std::string editMask_;
};
