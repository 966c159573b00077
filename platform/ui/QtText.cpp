/*
 * Reads line edits into standard strings, giving an empty one for a null edit.
 */
#include "platform/ui/QtText.h"

#include "platform/rtl/StrUtils.h"

#include <QLineEdit>

std::string TextOf(const QLineEdit* edit) {
    return edit ? edit->text().toStdString() : std::string();
}

std::string TrimmedTextOf(const QLineEdit* edit) {
    return Trim(TextOf(edit));
}
