#pragma once

#include <functional>

class QDialog;

// Every side dialog of the screens is shown through ShowModalDialog. A test installs a shower that
// fills the dialog's controls and returns the modal result in place of the user.
using TModalDialogShower = std::function<int(QDialog&)>;

// Installs the shower and returns the one before; empty shows the dialog for real (QDialog::exec).
TModalDialogShower SetModalDialogShower(TModalDialogShower shower);

// Shows the dialog modally and returns its result (QDialog::Accepted, QDialog::Rejected or a value
// given to done()). The dialog's result() holds the same value afterwards.
int ShowModalDialog(QDialog& dialog);

// Installs a shower for the lifetime of the object.
class TModalDialogScope {
public:
    explicit TModalDialogScope(TModalDialogShower shower) : previous_(SetModalDialogShower(std::move(shower))) {}
    ~TModalDialogScope() { SetModalDialogShower(std::move(previous_)); }
    TModalDialogScope(const TModalDialogScope&) = delete;
    TModalDialogScope& operator=(const TModalDialogScope&) = delete;

private:
    TModalDialogShower previous_;
};
