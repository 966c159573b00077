/*
 * Shows the text half of tab-separated lines and translates between the chosen index and the value
 * half. items_ holds the full lines in the same order as the combo's items, so one index serves
 * both. The dataset variant ties that value to a field: the data link calls Refresh, and a user's
 * choice goes through WriteChoice, which writes the field and reads it again. refreshing_ shuts
 * out both paths while either is at work.
 */
#include "platform/ui/TMappedComboBox.h"

#include "platform/ui/Controls.h"
#include "platform/ui/FieldWrite.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>

#include <utility>

namespace {

// Splits at the first tab, so a line without one is all text and has an empty value.
std::string TextPart(const std::string& item) {
    auto tab = item.find('\t');
    return tab == std::string::npos ? item : item.substr(0, tab);
}

// Further tabs stay in the value.
std::string ValuePart(const std::string& item) {
    auto tab = item.find('\t');
    return tab == std::string::npos ? std::string() : item.substr(tab + 1);
}

} // namespace

TMappedComboBox::TMappedComboBox(QWidget* parent) : QComboBox(parent) {
    SetCompositeControl(this);
}

void TMappedComboBox::SetItems(const TStringList& items) {
    items_ = items;
    clear();
    for (const auto& item : items_)
        addItem(QString::fromStdString(TextPart(item)));
    setCurrentIndex(-1);
}

std::string TMappedComboBox::Value() const {
    int i = currentIndex();
    return i < 0 || i >= items_.Count() ? std::string() : ValuePart(items_[i]);
}

void TMappedComboBox::SetValue(const std::string& value) {
    for (int i = 0; i < items_.Count(); ++i)
        if (ValuePart(items_[i]) == value) {
            setCurrentIndex(i);
            return;
        }
    setCurrentIndex(-1);
}

void TMappedComboBox::showPopup() {
    // Noted before OnDropDown runs, so an index the handler changes counts as modified at
    // close-up.
    indexAtPopup_ = currentIndex();
    open_ = true;
    if (OnDropDown)
        OnDropDown(*this);
    QComboBox::showPopup();
}

void TMappedComboBox::hidePopup() {
    QComboBox::hidePopup();
    // a combo that is hidden closes its list too, shown or not
    if (!std::exchange(open_, false))
        return;
    if (OnCloseUp)
        OnCloseUp(*this, currentIndex() != indexAtPopup_);
}

TDbMappedComboBox::TDbMappedComboBox(QWidget* parent) : TMappedComboBox(parent) {
    // activated is emitted for the user's choices and not for setCurrentIndex, so showing a
    // record's value does not write it back.
    QObject::connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { WriteChoice(); });
}

TDbMappedComboBox::~TDbMappedComboBox() = default;

void TDbMappedComboBox::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
    link_.Reset();
    dataSet_ = dataSet;
    fieldName_ = fieldName;
    if (dataSet_)
        link_ = TDataLink(*dataSet_, [this](TDataEvent e, TField* changed) {
            // Skips just the change of another, named field; a field change that names none
            // reloads too.
            if (e != deFieldChange || !changed || changed == Field())
                Refresh();
        });
    Refresh();
}

TField* TDbMappedComboBox::Field() const {
    return dataSet_ && dataSet_->Active() ? dataSet_->FindField(fieldName_) : nullptr;
}

void TDbMappedComboBox::Refresh() {
    if (refreshing_)
        return;
    refreshing_ = true;
    TField* f = Field();
    if (f && !dataSet_->IsEmpty())
        SetValue(f->AsString());
    else
        setCurrentIndex(-1);
    refreshing_ = false;
}

void TDbMappedComboBox::WriteChoice() {
    TField* f = Field();
    // The last test keeps choosing the same value again from putting the dataset into edit.
    if (refreshing_ || !f || dataSet_->IsEmpty() || f->ReadOnly() || f->AsString() == Value())
        return;
    refreshing_ = true;
    WriteFieldText(*dataSet_, *f, Value());
    refreshing_ = false;
    // Runs whether or not the write was accepted, so after a refused one the box returns to the
    // field's own value.
    Refresh();
}
