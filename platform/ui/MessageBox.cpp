/*
 * Turns a message request into the identifier of the button chosen. ShowMessageBox first offers
 * the request to the answerer and opens a real Qt box only when that gives no answer. The box
 * translates the request's icon and button set into Qt's, and Qt's result back into the id
 * constants.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {

int ShowRealBox(const TMessageRequest& r) {
    // Without an active window the parent is null and the box is a window of its own.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(r.Caption));
    box.setText(QString::fromStdString(r.Text));
    switch (r.Icon) {
    case miError:
        box.setIcon(QMessageBox::Critical);
        break;
    case miWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case miInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case miQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (r.Buttons) {
    case mbOK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case mbYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case mbYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case mbOKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return idYes;
    case QMessageBox::No:
        return idNo;
    case QMessageBox::Cancel:
        return idCancel;
    case QMessageBox::Ok:
        return idOK;
    default:
        return idCancel; // closed without a button
    }
}

} // namespace

int ShowMessageBox(const TMessageRequest& request) {
    int button = idOK;
    // A true result means that button holds the answer, and no window is opened.
    if (AskMessageAnswerer(request, button))
        return button;
    return ShowRealBox(request);
}
