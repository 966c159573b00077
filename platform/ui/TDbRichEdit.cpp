/*
 * Keeps a rich-text document and one dataset field in step. The data link reloads the document on
 * dataset events, and losing the focus writes it back through UpdateRecord. The document's
 * modified flag steers both directions: while set, it holds off reloads caused by field and record
 * changes and lets a write go ahead. refreshing_ is held during a load and a write, so that events
 * raised meanwhile do not start another.
 */
#include "platform/ui/TDbRichEdit.h"

#include "platform/data/TField.h"
#include "platform/ui/FieldWrite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RtfText.h"

#include <QApplication>

TDbRichEdit::TDbRichEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
}

TDbRichEdit::~TDbRichEdit() = default;

void TDbRichEdit::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
    link_.Reset();
    dataSet_ = dataSet;
    fieldName_ = fieldName;
    if (dataSet_)
        link_ = TDataLink(*dataSet_, [this](TDataEvent e, TField* changed) {
            if (e == deFieldChange && changed != Field())
                return;
            if ((e == deFieldChange || e == deRecordChange) && document()->isModified())
                return;
            Refresh();
        });
    Refresh();
}

TField* TDbRichEdit::Field() const {
    return dataSet_ ? dataSet_->FindField(fieldName_) : nullptr;
}

void TDbRichEdit::Refresh() {
    if (refreshing_)
        return;
    refreshing_ = true;
    TField* f = Field();
    const bool active = f && dataSet_->Active() && !dataSet_->IsEmpty();
    RtfToDocument(active ? f->AsString() : std::string(), *document());
    document()->setModified(false);
    refreshing_ = false;
}

void TDbRichEdit::UpdateRecord() {
    TField* f = Field();
    if (refreshing_ || !document()->isModified() || !f || !dataSet_->Active() || f->ReadOnly())
        return;
    const std::string rtf = DocumentToRtf(*document());
    // An edit that ends in the field's present text clears the flag without putting the dataset
    // into edit.
    if (f->AsString() == rtf) {
        document()->setModified(false);
        return;
    }
    refreshing_ = true;
    // A refused write leaves the document modified, so the next UpdateRecord tries again.
    if (WriteFieldText(*dataSet_, *f, rtf))
        document()->setModified(false);
    refreshing_ = false;
}

void TDbRichEdit::focusOutEvent(QFocusEvent* e) {
    UpdateRecord();
    QTextEdit::focusOutEvent(e);
    if (OnExit)
        OnExit();
}
