/*
 * Builds a row of tool buttons from one table and turns each click into a call on the attached
 * dataset. Clicks and direct callers both go through Click, so the dataset check and the
 * BeforeAction hook apply to either route; only the button route adds RunGuarded around it.
 */
#include "platform/ui/TDbNavigator.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

struct TButtonFace {
    TNavButton button;
    const char* text;
    const char* hint;
};

// Table order is screen order, because the constructor adds the buttons while walking it. A
// TNavButton without a row here gets no button, and Button() would throw for it.
constexpr TButtonFace kFaces[] = {
    {nbFirst, "|<", "Primeiro"}, {nbPriorPage, "<<", "Volta 10"}, {nbPrior, "<", "Anterior"},
    {nbNext, ">", "Próximo"},    {nbNextPage, ">>", "Avança 10"}, {nbLast, ">|", "Último"},
    {nbInsert, "+", "Inclui"},   {nbDelete, "-", "Exclui"},       {nbPost, "OK", "Grava"},
    {nbCancel, "X", "Cancela"},  {nbSaveBookmark, "M", "Marca"},  {nbRestoreBookmark, "V", "Volta à marca"},
};

} // namespace

TDbNavigator::TDbNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const auto& face : kFaces) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(face.text));
        b->setToolTip(QString::fromUtf8(face.hint));
        TNavButton which = face.button;
        QObject::connect(b, &QToolButton::clicked, this,
                         [this, which] { RunGuarded([this, which] { Click(which); }); });
        layout->addWidget(b);
        buttons_[face.button] = b;
    }
    layout->addStretch();
    SetCompositeControl(this);
    // Has to follow the loop: it shows or hides only what is already in buttons_.
    SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
}

void TDbNavigator::SetVisibleButtons(const std::set<TNavButton>& buttons) {
    visible_ = buttons;
    for (auto& [which, b] : buttons_)
        b->setVisible(visible_.count(which) > 0);
}

QToolButton* TDbNavigator::Button(TNavButton b) const {
    return buttons_.at(b);
}

void TDbNavigator::Click(TNavButton b) {
    // With a null or closed dataset the hook does not run either.
    if (!dataSet_ || !dataSet_->Active())
        return;
    if (BeforeAction)
        BeforeAction();
    TDataSet& ds = *dataSet_;
    switch (b) {
    case nbFirst:
        ds.First();
        break;
    case nbPriorPage:
        ds.MoveBy(-10);
        break;
    case nbPrior:
        ds.Prior();
        break;
    case nbNext:
        ds.Next();
        break;
    case nbNextPage:
        ds.MoveBy(10);
        break;
    case nbLast:
        ds.Last();
        break;
    case nbInsert:
        ds.Insert();
        break;
    case nbDelete:
        ds.Delete();
        break;
    case nbPost:
        // Checked after BeforeAction, so an edit state the hook changes counts; outside an edit
        // the button does nothing.
        if (IsEditing(ds))
            ds.Post();
        break;
    case nbCancel:
        if (IsEditing(ds))
            ds.Cancel();
        break;
    case nbSaveBookmark:
        bookmark_ = ds.GetBookmark();
        break;
    case nbRestoreBookmark:
        // Before the first save, or when the dataset rejects the bookmark, the cursor stays put.
        if (bookmark_ && ds.BookmarkValid(bookmark_))
            ds.GotoBookmark(bookmark_);
        break;
    }
}
