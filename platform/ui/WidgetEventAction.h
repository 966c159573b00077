#pragma once

#include "platform/ui/EventGuard.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

// Runs an action, guarded, each time the watched widget receives one of the given events; the event then goes on
// to the widget. The watcher belongs to the widget.
class TWidgetEventAction : public QObject {
public:
    TWidgetEventAction(QWidget* target, std::initializer_list<QEvent::Type> types, std::function<void()> action)
        : QObject(target), types_(types), action_(std::move(action)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && std::find(types_.begin(), types_.end(), event->type()) != types_.end())
            RunGuarded(action_);
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QEvent::Type> types_;
    std::function<void()> action_;
};
