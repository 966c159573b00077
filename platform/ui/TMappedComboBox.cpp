#include "platform/ui/TMappedComboBox.h"

#include "platform/ui/Controls.h"

#include <utility>

namespace {

std::string TextPart(const std::string& item) {
    auto tab = item.find('\t');
    return tab == std::string::npos ? item : item.substr(0, tab);
}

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
