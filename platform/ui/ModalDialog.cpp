#include "platform/ui/ModalDialog.h"

#include <QDialog>

#include <utility>

namespace {

// Screens live on the one widget thread, so the shower needs no lock.
TModalDialogShower& Shower() {
    static TModalDialogShower shower;
    return shower;
}

} // namespace

TModalDialogShower SetModalDialogShower(TModalDialogShower shower) {
    return std::exchange(Shower(), std::move(shower));
}

int ShowModalDialog(QDialog& dialog) {
    if (!Shower())
        return dialog.exec();
    // A copy, so that a shower may install another while it runs.
    const TModalDialogShower shower = Shower();
    const int result = shower(dialog);
    dialog.setResult(result);
    return result;
}
