#include "platform/ui/TDbEdit.h"

#include "platform/data/TDataSet.h"

namespace {

// Puts an edited text into the field unless it is unchanged.
void WriteField(TDataSet* ds, TField* f, const std::string& text) {
    if (!ds || !f || !ds->Active() || f->ReadOnly() || f->AsString() == text || f->EditText() == text)
        return;
    if (ds->State() == dsBrowse)
        ds->Edit();
    f->SetAsString(text);
}

} // namespace

TDbEdit::TDbEdit(QWidget* parent) : QLineEdit(parent) {
    QObject::connect(this, &QLineEdit::editingFinished, this, [this] { UpdateRecord(); });
}

TDbEdit::~TDbEdit() {
    if (dataSet_)
        dataSet_->RemoveObserver(observer_);
}

void TDbEdit::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
    if (dataSet_)
        dataSet_->RemoveObserver(observer_);
    dataSet_ = dataSet;
    fieldName_ = fieldName;
    if (dataSet_)
        observer_ = dataSet_->AddObserver([this](TDataEvent, TField*) { Refresh(); });
    Refresh();
}

TField* TDbEdit::Field() const { return dataSet_ ? dataSet_->FindField(fieldName_) : nullptr; }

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
    setText(active ? QString::fromStdString(hasFocus() || dataSet_->State() != dsBrowse ? f->EditText()
                                                                                        : f->DisplayText())
                   : QString());
    setReadOnly(readOnly_ || !f || f->ReadOnly());
    refreshing_ = false;
}

void TDbEdit::UpdateRecord() {
    if (refreshing_ || isReadOnly())
        return;
    refreshing_ = true;
    WriteField(dataSet_, Field(), text().toStdString());
    refreshing_ = false;
}

TDbMemo::TDbMemo(QWidget* parent) : QPlainTextEdit(parent) {}

TDbMemo::~TDbMemo() {
    if (dataSet_)
        dataSet_->RemoveObserver(observer_);
}

void TDbMemo::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
    if (dataSet_)
        dataSet_->RemoveObserver(observer_);
    dataSet_ = dataSet;
    fieldName_ = fieldName;
    if (dataSet_)
        observer_ = dataSet_->AddObserver([this](TDataEvent, TField*) { Refresh(); });
    Refresh();
}

TField* TDbMemo::Field() const { return dataSet_ ? dataSet_->FindField(fieldName_) : nullptr; }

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
    setReadOnly(readOnly_ || !f || f->ReadOnly());
    refreshing_ = false;
}

void TDbMemo::UpdateRecord() {
    if (refreshing_ || isReadOnly())
        return;
    refreshing_ = true;
    WriteField(dataSet_, Field(), toPlainText().toStdString());
    refreshing_ = false;
}

void TDbMemo::focusOutEvent(QFocusEvent* e) {
    UpdateRecord();
    QPlainTextEdit::focusOutEvent(e);
}
