#pragma once

#include <QColor>

// A colour stored in the Windows layout 0x00BBGGRR (blue in the high byte), as the forms' settings keep them.
QColor ColorFromBgr(unsigned value);
