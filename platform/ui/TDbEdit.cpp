#include "platform/ui/TDbEdit.h"

#include "platform/data/TDataSet.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QTextDocument>

namespace {

// Puts an edited text into the field; false when the field refuses it (the user is told).
bool WriteField(TDataSet* ds, TField* f, const std::string& text) {
    if (!ds || !f || !ds->Active() || f->ReadOnly() || f->EditText() == text)
        return true;
    const bool emConsulta = ds->State() == dsBrowse;
    try {
        if (emConsulta)
            ds->Edit();
        f->SetAsString(text);
        return true;
    } catch (const std::exception& e) {
        if (emConsulta && ds->State() != dsBrowse)
            ds->Cancel(); // the edit begun for this text is given up
        // nothing may leave a Qt event handler: the error is shown as the program shows errors
        ShowMessageBox({e.what(), QApplication::applicationName().toStdString(), miError, mbOK});
        return false;
    }
}

// A change of another field leaves a data field's text as it is; a calculated or look-up field may follow from it.
bool ShowsChange(TDataEvent e, const TField* changed, const TField* own) {
    return e != deFieldChange || !changed || !own || changed == own || own->FieldKind() != fkData;
}

} // namespace

TDbEdit::TDbEdit(QWidget* parent) : QLineEdit(parent) {
    QObject::connect(this, &QLineEdit::editingFinished, this, [this] { UpdateRecord(); });
}

TDbEdit::~TDbEdit() = default;

void TDbEdit::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
    link_.Reset();
    fieldFound_ = false;
    dataSet_ = dataSet;
    fieldName_ = fieldName;
    if (dataSet_)
        link_ = TDataLink(*dataSet_, [this](TDataEvent e, TField* changed) {
            // another edit writing its text must not wipe what was typed here
            if ((e == deFieldChange || e == deRecordChange) && isModified())
                return;
            if (ShowsChange(e, changed, Field()))
                Refresh();
        });
    Refresh();
}

TField* TDbEdit::Field() const {
    if (!dataSet_)
        return nullptr;
    if (!fieldFound_ || fieldsVersion_ != dataSet_->FieldsVersion()) {
        field_ = dataSet_->FindField(fieldName_);
        fieldsVersion_ = dataSet_->FieldsVersion();
        fieldFound_ = true;
    }
    return field_;
}

void TDbEdit::SetEditReadOnly(bool v) {
    readOnly_ = v;
    Refresh();
}

void TDbEdit::Refresh() {
    if (refreshing_)
        return;
    refreshing_ = true;
    TField* f = Field();
    bool active = f && dataSet_->Active() && !dataSet_->IsEmpty();
    const QString shown = active ? QString::fromStdString(hasFocus() ? f->EditText() : f->DisplayText()) : QString();
    if (shown != text())
        setText(shown);
    setModified(false);
    setReadOnly(readOnly_ || !f || f->ReadOnly());
    refreshing_ = false;
}

void TDbEdit::focusInEvent(QFocusEvent* e) {
    Refresh(); // the edit form of the value while typing
    QLineEdit::focusInEvent(e);
}

void TDbEdit::UpdateRecord() {
    if (refreshing_ || isReadOnly() || !isModified())
        return;
    refreshing_ = true;
    if (WriteField(dataSet_, Field(), text().toStdString()))
        setModified(false);
    refreshing_ = false;
}

TDbMemo::TDbMemo(QWidget* parent) : QPlainTextEdit(parent) {}

TDbMemo::~TDbMemo() = default;

void TDbMemo::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
    link_.Reset();
    fieldFound_ = false;
    dataSet_ = dataSet;
    fieldName_ = fieldName;
    if (dataSet_)
        link_ = TDataLink(*dataSet_, [this](TDataEvent e, TField* changed) {
            if ((e == deFieldChange || e == deRecordChange) && document()->isModified())
                return;
            if (ShowsChange(e, changed, Field()))
                Refresh();
        });
    Refresh();
}

TField* TDbMemo::Field() const {
    if (!dataSet_)
        return nullptr;
    if (!fieldFound_ || fieldsVersion_ != dataSet_->FieldsVersion()) {
        field_ = dataSet_->FindField(fieldName_);
        fieldsVersion_ = dataSet_->FieldsVersion();
        fieldFound_ = true;
    }
    return field_;
}

void TDbMemo::SetEditReadOnly(bool v) {
    readOnly_ = v;
    Refresh();
}

void TDbMemo::Refresh() {
    if (refreshing_)
        return;
    refreshing_ = true;
    TField* f = Field();
    bool active = f && dataSet_->Active() && !dataSet_->IsEmpty();
    setPlainText(active ? QString::fromStdString(f->AsString()) : QString());
    document()->setModified(false);
    setReadOnly(readOnly_ || !f || f->ReadOnly());
    refreshing_ = false;
}

void TDbMemo::UpdateRecord() {
    if (refreshing_ || isReadOnly() || !document()->isModified())
        return;
    refreshing_ = true;
    if (WriteField(dataSet_, Field(), toPlainText().toStdString()))
        document()->setModified(false);
    refreshing_ = false;
}

void TDbMemo::focusOutEvent(QFocusEvent* e) {
    UpdateRecord();
    QPlainTextEdit::focusOutEvent(e);
}
