#pragma once

#include "platform/data/TDataSet.h"

// Puts the current row in edit mode for a write; a row already being edited or inserted stays as it is.
inline void EnsureEditing(TDataSet& d) {
    if (d.State() != dsEdit && d.State() != dsInsert)
        d.Edit();
}
