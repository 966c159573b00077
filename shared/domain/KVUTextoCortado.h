/*
 * Wraps a string so that every constructor and assignment from text cuts it to Tamanho characters,
 * while reading works as with a plain string. With Tamanho 5, "ABCDEFG" is kept as "ABCDE".
 */
#pragma once

#include "platform/rtl/StrUtils.h"

#include <string>

// A text property whose writer keeps only its first Tamanho characters.
template <int Tamanho> class TTextoCortado {
public:
    TTextoCortado() = default;
    TTextoCortado(const std::string& v) : FTexto(Copy(v, 1, Tamanho)) {}
    TTextoCortado(const char* v) : TTextoCortado(std::string(v)) {}
    TTextoCortado& operator=(const std::string& v) {
        FTexto = Copy(v, 1, Tamanho);
        return *this;
    }
    TTextoCortado& operator=(const char* v) { return *this = std::string(v); }
    operator const std::string&() const { return FTexto; }
    const std::string& Texto() const { return FTexto; }
    bool empty() const { return FTexto.empty(); }

    // Compares the text already cut, so a longer b does not match even if it was the value
    // assigned.
    friend bool operator==(const TTextoCortado& a, const std::string& b) { return a.FTexto == b; }

private:
    std::string FTexto;
};
