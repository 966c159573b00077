/*
 * Handles a search dialog's keys from an event filter on the whole application, so a key is
 * examined before the focused control gets it. eventFilter narrows the stream to key presses on
 * widgets of its own window, and HandleKey picks the action. Returning true consumes the key;
 * false lets it go on to the control.
 */
#include "platform/ui/SearchKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

namespace {

// Controls that take Enter for themselves.
bool KeepsEnter(const QWidget* w) {
    // Focus may sit in a child of the control, such as a table's cell editor, so the parents are
    // checked too, up to the window.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const QPlainTextEdit*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QTableWidget*>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

bool Allowed(const std::function<void()>& action, const std::function<bool()>& guard) {
    return action && (!guard || guard());
}

} // namespace

TSearchKeyFilter::TSearchKeyFilter(QWidget* window, TSearchKeyActions actions)
    : QObject(window), window_(window), actions_(std::move(actions)) {
    qApp->installEventFilter(this);
    if (actions_.ResultView)
        QObject::connect(actions_.ResultView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
            if (Allowed(actions_.Confirm, actions_.CanConfirm))
                actions_.Confirm();
        });
}

bool TSearchKeyFilter::eventFilter(QObject* object, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !window_ || !object->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(object);
    if (target->window() != window_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    return HandleKey(target, key->key(), key->modifiers());
}

bool TSearchKeyFilter::HandleKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's Enter carries KeypadModifier, so that flag is ignored; Shift+F4 is not plain
    // and goes on to OtherKey.
    const bool plain = (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && key == Qt::Key_F4 && Allowed(actions_.Search, actions_.CanSearch)) {
        actions_.Search();
        return true;
    }
    if (plain && key == Qt::Key_F12 && Allowed(actions_.Confirm, actions_.CanConfirm)) {
        actions_.Confirm();
        return true;
    }
    if (plain && key == Qt::Key_Escape && actions_.Close) {
        actions_.Close();
        return true;
    }
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        QAbstractItemView* view = actions_.ResultView;
        if (view && (target == view || view->isAncestorOf(target))) {
            if (Allowed(actions_.Confirm, actions_.CanConfirm))
                actions_.Confirm();
            // Consumed even when the guard refuses, so Enter on the results does not move the
            // focus.
            return true;
        }
        if (actions_.EnterMovesFocus && !KeepsEnter(target)) {
            // as Tab would: the next control of the window's focus chain
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // This event passes through the filter again; being Tab, it skips the Enter branch and
            // reaches OtherKey before the control.
            QApplication::sendEvent(target, &tab);
            return true;
        }
    }
    // Also reached by F4 or F12 when its action is empty or refused.
    if (actions_.OtherKey && actions_.OtherKey(key, modifiers))
        return true;
    return false;
}

TSearchKeyFilter* InstallSearchKeys(QWidget* window, TSearchKeyActions actions) {
    return new TSearchKeyFilter(window, std::move(actions));
}
