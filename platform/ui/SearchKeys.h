#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QAbstractItemView;

// The keys of a search dialog: F4 searches, F12 confirms, Esc closes, Enter moves to the next control (memos,
// rich edits and string grids keep it) and confirms on the result view, a double click on a row confirms.
// A key whose action is empty or refused by its guard passes on as usual.
struct TSearchKeyActions {
    std::function<void()> Search, Confirm, Close;
    std::function<bool()> CanSearch, CanConfirm;
    // Enter on this view runs Confirm (when allowed), as does a double click on one of its rows.
    QAbstractItemView* ResultView = nullptr;
    bool EnterMovesFocus = true;
    // Any other key pressed in the window; true consumes it.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OtherKey;
};

// Sees every key pressed in the window before its controls do (the form's key preview).
class TSearchKeyFilter : public QObject {
public:
    TSearchKeyFilter(QWidget* window, TSearchKeyActions actions);
    TSearchKeyActions& Actions() { return actions_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool HandleKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers);

    QPointer<QWidget> window_;
    TSearchKeyActions actions_;
};

// Installs the scheme on the window; the filter lives as long as the window.
TSearchKeyFilter* InstallSearchKeys(QWidget* window, TSearchKeyActions actions);
