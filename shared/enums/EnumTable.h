#pragma once

// Generic routines over the generated tables of KVUEnumeradores_<n>.cpp; not for other callers.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shared/enums/TParLista.h"

namespace enumtable {

// What a writing operation raises for a value outside the type or without a code.
enum class GuardKind {
    None, // no guard declared: "Enumerador inválido para <type>."
    O,    // "Opção de enumerador não implementada para <type>."
    I,    // "Enumerador inválido para <type>."
    Msg,  // the operation's own words
};

struct Guard {
    GuardKind kind;
    const char* text; // the type name, or the words of Msg
};

[[noreturn]] void RaiseGuard(Guard g);

// "Valor de enumerador "<input>" inválido para <type>."
std::string MsgValor(std::string_view input, std::string_view typeName);

// Exact comparison, or both sides with a to z upper-cased.
bool SameCode(std::string_view code, std::string_view input, bool nocase);

template <class E> constexpr int Ord(E e) {
    return static_cast<int>(e);
}

template <std::size_t N> std::string TextAt(const char* const (&col)[N], int pos, Guard g) {
    if (pos < 0 || pos >= static_cast<int>(N) || col[pos] == nullptr) {
        RaiseGuard(g);
    }
    return col[pos];
}

template <class T, std::size_t N> T NumberAt(const std::optional<T> (&col)[N], int pos, Guard g) {
    if (pos < 0 || pos >= static_cast<int>(N) || !col[pos]) {
        RaiseGuard(g);
    }
    return *col[pos];
}

// Index of the first code equal to the input, or -1; empty codes and values without a code are never matched.
template <std::size_t N> int FindText(const char* const (&col)[N], std::string_view input, bool nocase) {
    for (std::size_t i = 0; i < N; ++i) {
        if (col[i] != nullptr && *col[i] != '\0' && SameCode(col[i], input, nocase)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <class T, std::size_t N> int FindNumber(const std::optional<T> (&col)[N], T input) {
    for (std::size_t i = 0; i < N; ++i) {
        if (col[i] && *col[i] == input) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A code that a reading operation accepts beside (or instead of) the table's own.
template <class E> struct TextRead {
    const char* code;
    E value;
};

template <class E, class T> struct NumberRead {
    T code;
    E value;
};

template <class E, std::size_t N>
std::optional<E> FindRead(const TextRead<E> (&reads)[N], std::string_view input, bool nocase) {
    for (const auto& r : reads) {
        if (SameCode(r.code, input, nocase)) {
            return r.value;
        }
    }
    return std::nullopt;
}

template <class E, class T, std::size_t N> std::optional<E> FindRead(const NumberRead<E, T> (&reads)[N], T input) {
    for (const auto& r : reads) {
        if (r.code == input) {
            return r.value;
        }
    }
    return std::nullopt;
}

template <std::size_t N> TParListaList List(const char* const (&valor)[N], const char* const (&descricao)[N]) {
    TParListaList lista;
    lista.reserve(N);
    for (std::size_t i = 0; i < N; ++i) {
        lista.emplace_back(valor[i], descricao[i]);
    }
    return lista;
}

template <std::size_t N> TParListaList List(const std::optional<int> (&valor)[N], const char* const (&descricao)[N]) {
    TParListaList lista;
    lista.reserve(N);
    for (std::size_t i = 0; i < N; ++i) {
        lista.emplace_back(*valor[i], descricao[i]);
    }
    return lista;
}

} // namespace enumtable
