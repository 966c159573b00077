#include "platform/ui/TLookupComboBox.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

#include <utility>

TLookupComboBox::TLookupComboBox(QWidget* parent) : QComboBox(parent) {}

void TLookupComboBox::Refresh() {
    clear();
    if (!lookup_ || !lookup_->Active() || selected_.Count() == 0)
        return;
    const std::string line = selected_[0];
    const std::string field = line.substr(0, line.find('\t'));
    TField* f = lookup_->FindField(field);
    if (!f)
        return;
    const TBookmark bm = lookup_->GetBookmark();
    lookup_->DisableControls();
    for (lookup_->First(); !lookup_->Eof(); lookup_->Next())
        addItem(QString::fromStdString(f->AsString()));
    if (lookup_->BookmarkValid(bm))
        lookup_->GotoBookmark(bm);
    lookup_->EnableControls();
}

void TLookupComboBox::showPopup() {
    indexAtPopup_ = currentIndex();
    open_ = true;
    QComboBox::showPopup();
}

void TLookupComboBox::hidePopup() {
    QComboBox::hidePopup();
    // a combo that is hidden closes its list too, shown or not
    if (!std::exchange(open_, false))
        return;
    if (OnCloseUp)
        OnCloseUp(*this, currentIndex() != indexAtPopup_);
}
