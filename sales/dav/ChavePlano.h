#pragma once

#include "platform/data/TDataSet.h"

// A plan switch: 'T' in a flag column, non-zero in a numeric one.
inline bool Logico(TField& f) {
    if (f.IsNull())
        return false;
    if (f.IsNumeric())
        return f.AsFloat() != 0;
    return f.AsString() == "T";
}
