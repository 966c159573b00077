#pragma once

#include "platform/data/TDataSet.h"

// Writes a field of the current row whatever its read-only state, which it keeps.
inline void EscreveCampo(TDataSet& d, const char* campo, const Variant& valor) {
    TField& f = d.FieldByName(campo);
    const bool somenteLeitura = f.ReadOnly();
    f.SetReadOnly(false);
    try {
        f.SetValue(valor);
    } catch (...) {
        f.SetReadOnly(somenteLeitura);
        throw;
    }
    f.SetReadOnly(somenteLeitura);
}
