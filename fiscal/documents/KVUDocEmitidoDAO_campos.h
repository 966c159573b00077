#pragma once

// What the issued-document reader's units share: the fields of an open query found by name once, and the
// conversions of the column texts.
#include "platform/db/TDbField.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace docemitidodao {

// The fields of an open query by name (any case); a missing name raises as FieldByName does.
class TCampos {
public:
    explicit TCampos(TDbQuery& pQuery);

    const TDbField& operator()(std::string_view pNome) const;
    std::string Texto(std::string_view pNome) const { return (*this)(pNome).AsString(); }
    int Inteiro(std::string_view pNome) const { return (*this)(pNome).AsInteger(); }
    Currency Valor(std::string_view pNome) const { return (*this)(pNome).AsCurrency(); }
    double Real(std::string_view pNome) const { return (*this)(pNome).AsFloat(); }
    TDateTime Data(std::string_view pNome) const { return (*this)(pNome).AsDateTime(); }
    bool T(std::string_view pNome) const { return (*this)(pNome).AsString() == "T"; }
    bool Nulo(std::string_view pNome) const { return (*this)(pNome).IsNull(); }

private:
    // Names hashed and compared without regard to ASCII case, so that a look-up copies nothing.
    struct TNomeHash {
        using is_transparent = void;
        size_t operator()(std::string_view pNome) const noexcept;
    };
    struct TNomeIgual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };

    std::unordered_map<std::string, const TDbField*, TNomeHash, TNomeIgual> FCampos;
};

// One column of a row into one property of a record, with its conversion.
template <class T> struct TLeitura {
    const char* Coluna;
    void (*Le)(T&, const TDbField&);
};

template <class T, size_t N> void Le(T& pRegistro, const TCampos& c, const TLeitura<T> (&pTabela)[N]) {
    for (const TLeitura<T>& l : pTabela)
        l.Le(pRegistro, c(l.Coluna));
}

// The fields of a table's columns found once, for reading many rows of one open query.
template <class T, size_t N> class TLeituraCampos {
public:
    TLeituraCampos(const TCampos& c, const TLeitura<T> (&pTabela)[N]) : FTabela(pTabela) {
        for (size_t k = 0; k < N; ++k)
            FCampos[k] = &c(pTabela[k].Coluna);
    }
    void operator()(T& pRegistro) const {
        for (size_t k = 0; k < N; ++k)
            FTabela[k].Le(pRegistro, *FCampos[k]);
    }

private:
    const TLeitura<T> (&FTabela)[N];
    std::array<const TDbField*, N> FCampos{};
};

// The integer of a text column trimmed; 0 when empty; a text that is not a number raises.
int InteiroDoTexto(const std::string& pTexto);

} // namespace docemitidodao
