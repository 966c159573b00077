/*
 * Sends a colour question to the installed answerer or, when there is none, to Qt's dialog. The
 * answerer is one for the whole process, and installing another hands back the former so that it
 * can be restored.
 */
#include "platform/ui/ColorDialog.h"

#include <QApplication>
#include <QColorDialog>

namespace {

TColorAnswerer& Answerer() {
    static TColorAnswerer answerer;
    return answerer;
}

} // namespace

TColorAnswerer SetColorAnswerer(TColorAnswerer answerer) {
    TColorAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

bool PromptForColor(const QColor& initial, QColor& chosen) {
    if (Answerer())
        return Answerer()(initial, chosen);
    const QColor color = QColorDialog::getColor(initial, QApplication::activeWindow());
    // Qt returns an invalid colour when the dialog is cancelled.
    if (!color.isValid())
        return false;
    chosen = color;
    return true;
}
