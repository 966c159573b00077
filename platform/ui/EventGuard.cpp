#include "platform/ui/EventGuard.h"

#include "platform/rtl/Exception.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>

void RunGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const EAbort&) {
        // a silent abort: nothing to show
    } catch (const std::exception& e) {
        ShowMessageBox({e.what(), QApplication::applicationName().toStdString(), miError, mbOK});
    }
}
