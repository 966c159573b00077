/*
 * A line edit that keeps a button at its right end and runs OnCustomDlg through RunGuarded when
 * clicked.
 */
#include "platform/ui/TComboDlg.h"

#include "platform/ui/EventGuard.h"

#include <QToolButton>

#include <algorithm>

TComboDlg::TComboDlg(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
    button_->setText("...");
    button_->setCursor(Qt::ArrowCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button_, &QToolButton::clicked, this, [this] {
        if (OnCustomDlg)
            RunGuarded([this] { OnCustomDlg(*this); });
    });
}

void TComboDlg::resizeEvent(QResizeEvent* e) {
    QLineEdit::resizeEvent(e);
    // At height 24 the button is 22 wide; the equal right margin keeps text from running under it.
    const int w = std::max(16, height() - 2);
    button_->setGeometry(width() - w - 1, 1, w, height() - 2);
    setTextMargins(0, 0, w, 0);
}
