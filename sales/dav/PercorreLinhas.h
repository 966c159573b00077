#pragma once

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"

// Reads every visible row in turn without moving the cursor, so that bound grids neither repaint nor scroll;
// f gets the row's number from 1. A row being edited is settled first, as a scroll would settle it (posted when
// changed, else cancelled).
template <class F> void PercorreLinhas(TDataSet& d, F&& f) {
    if (!d.Active())
        return;
    if (IsEditing(d)) {
        if (d.Modified())
            d.Post();
        else
            d.Cancel();
    }
    const int n = d.RecordCount();
    for (int i = 1; i <= n; ++i)
        d.ReadRecord(i, [&] { f(i); });
}
