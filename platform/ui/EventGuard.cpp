#include "platform/ui/EventGuard.h"

#include "platform/rtl/Exception.h"
#include "platform/ui/MessageBox.h"

namespace {

TUnhandledErrorHandler& Handler() {
    static TUnhandledErrorHandler handler;
    return handler;
}

} // namespace

TUnhandledErrorHandler SetUnhandledErrorHandler(TUnhandledErrorHandler handler) {
    TUnhandledErrorHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void ShowErrorBox(const std::exception& error) {
    ShowMessageBox({error.what(), "Erro", miError, mbOK});
}

void HandleUnhandledError(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error))
        return;
    // a copy: the handler may replace itself while it runs
    const TUnhandledErrorHandler handler = Handler();
    if (!handler) {
        ShowErrorBox(error);
        return;
    }
    try {
        handler(error);
    } catch (const std::exception& e) {
        // the handler itself failed (a log that cannot be written): the plain box still tells
        ShowErrorBox(e);
    }
}

void RunGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const EAbort&) {
        // a silent abort: nothing to show
    } catch (const std::exception& e) {
        HandleUnhandledError(e);
    }
}
