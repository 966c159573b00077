#pragma once

#include <QColor>

// A colour stored in the Windows layout 0x00BBGGRR (blue in the high byte), as the forms' settings keep them.
QColor ColorFromBgr(unsigned value);

// A stored colour value: 0x00BBGGRR, or a system colour (0xFF000000 + its index, a negative number) given in
// the stock desktop scheme; an unknown system index gives grey.
QColor ColorFromWindows(int value);
// The value stored for a chosen colour (always a plain 0x00BBGGRR).
int WindowsFromColor(const QColor& color);
