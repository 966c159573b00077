/*
 * Shows typed characters to a handler before the widget gets them, and acts on what the handler
 * leaves in the key. The filter is a child of the widget it watches, so Qt deletes both together.
 */
#include "platform/ui/KeyPressFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

class TKeyPressFilter : public QObject {
public:
    TKeyPressFilter(QWidget* control, TKeyPressHandler handler) : QObject(control), handler_(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || reentered_)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        QString text = ke->text();
        // Counted in code points, so a character stored as two UTF-16 units still counts as one.
        if (text.isEmpty() || text.toUcs4().size() != 1 || text.at(0).category() == QChar::Other_Control)
            return false; // navigation and editing keys pass
        char32_t key = text.toUcs4().at(0);
        char32_t original = key;
        handler_(static_cast<QWidget*>(watched), key);
        if (key == original)
            return false;
        if (key == 0)
            return true;
        if (key == 7) {
            QApplication::beep();
            return true;
        }
        QKeyEvent replaced(QEvent::KeyPress, 0, ke->modifiers(), QString::fromUcs4(&key, 1));
        // sendEvent runs this filter again before returning; the flag lets the replacement
        // through, where otherwise the handler would be given its own output.
        reentered_ = true;
        QApplication::sendEvent(watched, &replaced);
        reentered_ = false;
        return true;
    }

private:
    TKeyPressHandler handler_;
    bool reentered_ = false;
};

} // namespace

void InstallKeyPressHandler(QWidget* control, TKeyPressHandler handler) {
    control->installEventFilter(new TKeyPressFilter(control, std::move(handler)));
}
