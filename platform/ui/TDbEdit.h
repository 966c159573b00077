#pragma once

#include "platform/data/TDataSet.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <string>
#include <vector>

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

// An edit with an input mask in the "!Nccc cc/999-999999;0;_" form: "!" upper case, "c" any character, "9" a digit
// that may stay blank, "0" a required digit, "\\" the next character as it is, any other character a literal; then
// whether the value keeps the literals (0: it does not) and the blank character. The mask is kept for the key
// filters; an empty mask makes it a plain edit.
class TMaskEdit : public QLineEdit {
public:
    explicit TMaskEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(std::string mask);
    // The value: without the literals when the mask says so (blank positions as blanks), else the text shown.
    std::string Value() const;
    // Password mode: every character shown as "*".
    void SetPasswordMode(bool on);

private:
    std::string editMask_;
    std::vector<bool> literal_; // per position of the mask
    bool keepLiterals_ = true;
    char32_t blank_ = U'_';
};
