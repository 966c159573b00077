#pragma once

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "sales/dav/EscreveCampo.h"
#include "shared/base/KVUFuncoes.h"

#include <string>

// Reading and writing the fields of a DAV row: values at 2 or 4 places, the row put in edit mode for a write, an
// empty text written as null.
namespace campos_linha {

inline double R2(double v) {
    return ArredondaValor(v, 2);
}

inline double R4(double v) {
    return ArredondaValor(v, 4);
}

inline std::string Texto(TDataSet& d, const char* campo) {
    return d.FieldByName(campo).AsString();
}

inline double Numero(TDataSet& d, const std::string& campo) {
    return d.FieldByName(campo).AsFloat();
}

// 0 for a field the dataset lacks or a null.
inline double NumeroOuZero(TDataSet& d, const std::string& campo) {
    TField* f = d.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

// 0 also without a row: closed or empty.
inline double NumeroDaLinha(TDataSet& d, const std::string& campo) {
    return d.Active() && !d.IsEmpty() ? NumeroOuZero(d, campo) : 0;
}

inline void Escreve(TDataSet& d, const char* campo, const Variant& valor) {
    EnsureEditing(d);
    EscreveCampo(d, campo, valor);
}

inline void Escreve(TDataSet& d, const char* campo, double valor) {
    Escreve(d, campo, Variant(valor));
}

inline void Escreve(TDataSet& d, const char* campo, const std::string& valor) {
    Escreve(d, campo, valor.empty() ? Variant::Null() : Variant(valor));
}

inline void Escreve(TDataSet& d, const char* campo, const char* valor) {
    Escreve(d, campo, std::string(valor));
}

// A text into the field as it is, null when empty; the row stays as it is (no edit mode asked).
inline void TextoOuNulo(TDataSet& d, const char* campo, const std::string& valor) {
    TField& f = d.FieldByName(campo);
    if (valor.empty())
        f.Clear();
    else
        f.SetAsString(valor);
}

} // namespace campos_linha
