#pragma once

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Currency.h"

#include <string>
#include <vector>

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

// A value written to a field of the current row unless the field already holds it as it would store it (a null is
// never the same); the row goes into edit only for a write, so a value that stays repaints nothing. Answers whether
// it wrote.
inline bool EscreveSeMudou(TField& f, double valor) {
    const TFieldType tipo = f.DataType();
    if (tipo == ftBCD || tipo == ftCurrency || tipo == ftFloat) {
        // One read of the row's value, in place.
        Variant copia;
        const Variant& atual = f.DataSet().FieldValueRef(f, copia);
        if (!atual.IsClear() && (tipo == ftFloat ? atual.AsDouble() == valor : atual.AsCurrency() == Currency(valor)))
            return false;
    }
    EnsureEditing(f.DataSet());
    f.SetAsFloat(valor);
    return true;
}

// The same, given the field's value in the row's values (pLinha, from CurrentRowValues) while the row is only browsed.
inline bool EscreveSeMudou(TField& f, double valor, const std::vector<Variant>* pLinha) {
    if (!pLinha || f.DataSet().State() != dsBrowse || f.FieldKind() != fkData ||
        static_cast<size_t>(f.Index()) >= pLinha->size())
        return EscreveSeMudou(f, valor);
    const TFieldType tipo = f.DataType();
    const Variant& atual = (*pLinha)[static_cast<size_t>(f.Index())];
    if ((tipo == ftBCD || tipo == ftCurrency || tipo == ftFloat) && !atual.IsClear() &&
        (tipo == ftFloat ? atual.AsDouble() == valor : atual.AsCurrency() == Currency(valor)))
        return false;
    EnsureEditing(f.DataSet());
    f.SetAsFloat(valor);
    return true;
}

inline bool EscreveSeMudou(TField& f, const std::string& valor) {
    if (f.DataType() == ftString) {
        Variant copia;
        const Variant& atual = f.DataSet().FieldValueRef(f, copia);
        if (!atual.IsClear() && atual.AsString() == valor)
            return false;
    }
    EnsureEditing(f.DataSet());
    f.SetAsString(valor);
    return true;
}
