#include "platform/ui/MdiHelpers.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

QPointer<QMdiArea>& Area() {
    static QPointer<QMdiArea> area;
    return area;
}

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
