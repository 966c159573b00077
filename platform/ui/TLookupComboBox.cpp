#include "platform/ui/TLookupComboBox.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

#include <QAbstractItemView>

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
    QComboBox::showPopup();
}

void TLookupComboBox::hidePopup() {
    // Qt also hides the list when the combo itself is hidden; only a list that was open closes up.
    const bool wasOpen = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (wasOpen && OnCloseUp)
        OnCloseUp(*this, currentIndex() != indexAtPopup_);
}
