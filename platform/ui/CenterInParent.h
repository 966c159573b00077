#pragma once

#include <QWidget>

// The widget centred in its parent (integer halves of the differences), horizontally and, when asked, vertically.
inline void CenterInParent(QWidget* child, bool vertically) {
    if (!child || !child->parentWidget())
        return;
    const QWidget* parent = child->parentWidget();
    const int left = (parent->width() - child->width()) / 2;
    const int top = vertically ? (parent->height() - child->height()) / 2 : child->y();
    child->move(left, top);
}
