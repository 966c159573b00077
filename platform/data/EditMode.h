#pragma once

#include "platform/data/TDataSet.h"

// Whether the current row is being edited or inserted.
inline bool IsEditing(const TDataSet& d) {
    return d.State() == dsEdit || d.State() == dsInsert;
}

// Puts the current row in edit mode for a write; a row already being edited or inserted stays as it is.
inline void EnsureEditing(TDataSet& d) {
    if (!IsEditing(d))
        d.Edit();
}
