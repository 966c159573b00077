#pragma once

// Layout tables of the register lines and the one line builder over them; used by the block writers only.

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "fiscal/paf/registers/ACBrTXTClass.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace paf {

enum class TTipoCampo : uint8_t {
    X,     // text left-aligned, blank-filled, cut to the width
    N,     // text right-aligned, zero-filled, a longer one keeps its first characters
    I,     // integer, then as N (-5 in width 4 is 00-5)
    V,     // amount with implied decimals, half away from zero, then as N
    D8,    // yyyymmdd, empty for the zero date
    T6,    // hhmmss, empty for the zero date
    DT14,  // yyyymmddhhmmss, empty for the zero date
    Bruto, // the text unchanged, neither filled nor cut
    E,     // text right-aligned, blank-filled ("?"-filled under the mark), a longer one keeps its first characters
    Doc,   // "0" ("?" under the mark) and the first character of the text, a blank when the text is empty
};

struct TFormato {
    TTipoCampo Tipo;
    int Decimais = 0; // V; below 0: taken from the value
};

inline constexpr TFormato X{TTipoCampo::X};
inline constexpr TFormato N{TTipoCampo::N};
inline constexpr TFormato I{TTipoCampo::I};
inline constexpr TFormato V2{TTipoCampo::V, 2};
inline constexpr TFormato V3{TTipoCampo::V, 3};
inline constexpr TFormato Vd{TTipoCampo::V, -1};
inline constexpr TFormato D8{TTipoCampo::D8};
inline constexpr TFormato T6{TTipoCampo::T6};
inline constexpr TFormato DT14{TTipoCampo::DT14};
inline constexpr TFormato Bruto{TTipoCampo::Bruto};
inline constexpr TFormato E{TTipoCampo::E};
inline constexpr TFormato Doc{TTipoCampo::Doc};

// The field that turns its blanks into "?": the validity mark of an invalid record, the change mark of a header.
enum class TMarca : uint8_t { Nenhuma, Validade, Alteracao };

// One field's value as its format reads it.
struct TValorCampo {
    std::string Texto;
    TDateTime Data;
    Currency Valor;
    int64_t Inteiro = 0;
    int Decimais = 0; // Vd

    TValorCampo() = default;
    TValorCampo(std::string t) : Texto(std::move(t)) {}
    TValorCampo(const char* t) : Texto(t) {}
    TValorCampo(TDateTime d) : Data(d) {}
    TValorCampo(Currency v, int decimais = 0) : Valor(v), Decimais(decimais) {}
    TValorCampo(int32_t i) : Inteiro(i) {}
    TValorCampo(int64_t i) : Inteiro(i) {}
};

// A record without context.
struct TSemContexto {};

// Layout of a register R whose fields may come from a context C (the block header, the parent record).
template <class R, class C = TSemContexto> struct TLayout {
    using TValor = TValorCampo (*)(const R&, const C&);
    struct TCampo {
        int Pos; // 1-based column of the first character
        int Tamanho;
        TFormato Formato;
        TValor Valor;
        TMarca Marca = TMarca::Nenhuma;
    };
    // A field of the record itself.
    template <auto M> static TValorCampo De(const R& r, const C&) { return TValorCampo(r.*M); }
};

// Formats one field; the mark turns its blanks into "?".
void FormataCampo(std::string& Linha, const TACBrTXTClass& Txt, TFormato Formato, int Tamanho, const TValorCampo& Valor,
                  bool Marca);

// The fields follow one another from the column after the register type to the line's width.
template <class Campo> constexpr bool Contiguo(std::span<const Campo> campos, int largura, int inicio = 3) {
    int pos = inicio;
    for (const Campo& c : campos) {
        if (c.Pos != pos)
            return false;
        pos += c.Tamanho;
    }
    return pos - 1 == largura;
}

// The register type followed by the formatted fields in the layout's sequence.
template <class R, class C>
std::string MontaLinha(const TACBrTXTClass& Txt, std::string_view Tipo,
                       std::span<const typename TLayout<R, C>::TCampo> Campos, const R& Registro, const C& Contexto,
                       bool Valido, bool Alterado = false) {
    std::string linha(Tipo);
    for (const auto& campo : Campos) {
        const bool marca =
            (campo.Marca == TMarca::Validade && !Valido) || (campo.Marca == TMarca::Alteracao && Alterado);
        FormataCampo(linha, Txt, campo.Formato, campo.Tamanho, campo.Valor(Registro, Contexto), marca);
    }
    return linha;
}

// Sort keys: texts compared without case, integers as integers.
bool MenorTexto(const std::string& a, const std::string& b);
bool MenorInteiro(const int64_t& a, const int64_t& b);
// A text left-aligned and blank-filled to at least n characters.
std::string ChaveTexto(const std::string& s, int n);
// A date in a key; the zero date gives 30 December 1899.
std::string ChaveData(TDateTime d, const char* mascara);
// The integer a text holds, 0 when it holds none.
int64_t InteiroDe(const std::string& s);

// An integer zero-filled to n digits, for keys.
std::string ChaveInteiro(int64_t i, int n);
// The letters a to z made capital, every other character unchanged.
std::string MaiusculaAZ(const std::string& s);
// The text without ".", "-", "/" and ",".
std::string RemovePontuacao(const std::string& s);

// Header (X1) and trailer (X9) lines of blocks B, C, D, E and their checks.
void VerificaX1(const TACBrTXTClass& Txt, std::string_view Registro, const std::string& Rotulo,
                const TRegistroX1& Cabecalho);
// ComMarca false leaves the change mark out.
std::string LinhaX1(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX1& Registro, bool ComMarca = true);
std::string LinhaX9(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX1& Cabecalho,
                    const TRegistroX9& Registro);

// Lines of the single-block files V, W and Z: the identification (X1, X2) with punctuation removed and accents
// stripped, the program (X3) and the trailer (X9) with the software house of X2; Maiuscula also makes the names
// capital.
void VerificaIdentificacao(const TACBrTXTClass& Txt, std::string_view Registro, const std::string& Rotulo,
                           const TRegistroX1& Registro1);
std::string LinhaIdentificacao(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX1& Registro,
                               bool Maiuscula);
std::string LinhaPrograma(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX3& Registro, bool Maiuscula);
std::string LinhaTotalizacao(const TACBrTXTClass& Txt, std::string_view Tipo, const TRegistroX1& SoftHouse,
                             const TRegistroX9& Registro);

} // namespace paf
