/*
 * Keeps one program-wide MDI area and ties forms to their activation. SetMainMdiArea stores the
 * area that MainMdiArea returns, while ActivateMdiChild searches whichever area it is given.
 * OnFormActivate puts an event filter on a form; the filter runs the callback from the area's
 * signal or, outside an area, from the window's own activation.
 */
#include "platform/ui/MdiHelpers.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <utility>

namespace {

// The QPointer turns null by itself when the area is destroyed, so MainMdiArea gives no dangling
// pointer.
QPointer<QMdiArea>& Area() {
    static QPointer<QMdiArea> area;
    return area;
}

class TActivationFilter final : public QObject {
public:
    TActivationFilter(QWidget* form, std::function<void()> onActivate)
        : QObject(form), form_(form), onActivate_(std::move(onActivate)) {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object != form_)
            return false;
        auto* sub = qobject_cast<QMdiSubWindow*>(form_->parentWidget());
        QMdiArea* area = sub ? sub->mdiArea() : nullptr;
        if (event->type() == QEvent::Show && area && !linked_) {
            // A form can be shown many times; linking once keeps the callback from running several
            // times per activation.
            linked_ = true;
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
                if (active && active->widget() == form_)
                    onActivate_();
            });
            // The area may have activated this window before the connection existed, and that
            // signal would be missed.
            if (area->activeSubWindow() == sub)
                onActivate_();
        } else if (event->type() == QEvent::WindowActivate && !area) {
            onActivate_();
        }
        return false;
    }

private:
    QWidget* form_;
    std::function<void()> onActivate_;
    bool linked_ = false;
};

} // namespace

void SetMainMdiArea(QMdiArea* area) {
    Area() = area;
}
QMdiArea* MainMdiArea() {
    return Area().data();
}

bool ActivateMdiChild(QMdiArea* area, QWidget* form) {
    if (!area || !form)
        return false;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (sub->widget() != form && sub != form)
            continue;
        if (sub->isMinimized())
            sub->showNormal();
        area->setActiveSubWindow(sub);
        return true;
    }
    return false;
}

void OnFormActivate(QWidget* form, std::function<void()> pOnActivate) {
    // The filter is a child of the form and is deleted with it.
    if (form && pOnActivate)
        new TActivationFilter(form, std::move(pOnActivate));
}
