#pragma once

#include "platform/data/TDataSet.h"

#include <QTextEdit>

#include <functional>
#include <string>

class TField;

// A rich-text editor over a field that holds rich text: shows the field's document and, when left after a
// change, writes the whole document back as rich text (putting the dataset into edit).
class TDbRichEdit : public QTextEdit {
public:
    explicit TDbRichEdit(QWidget* parent = nullptr);
    ~TDbRichEdit() override;

    void SetDataField(TDataSet* dataSet, const std::string& fieldName);
    TField* Field() const;
    // The document written into the field now, when it was changed.
    void UpdateRecord();
    // The field's text shown again.
    void Refresh();
    // Runs after the editor wrote its text on losing the focus.
    std::function<void()> OnExit;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    TDataSet* dataSet_ = nullptr;
    std::string fieldName_;
    TDataLink link_;
    bool refreshing_ = false;
};
