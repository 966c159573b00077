#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUTextoCortado.h"
#include "shared/domain/KVUValorArredondado.h"

#include <span>
#include <string>
#include <variant>

// The value a column rule gives one parameter. Each rule keeps one type for its column, NULL included, so that
// a statement prepared once stays valid for every row.
class TValorColuna {
public:
    using TValor = std::variant<std::string, int, long long, Currency, double, TDateTime>;

    TValorColuna(std::string v) : FValor(std::move(v)) {}
    TValorColuna(const char* v) : FValor(std::string(v)) {}
    TValorColuna(int v) : FValor(v) {}
    TValorColuna(long v) : FValor(static_cast<long long>(v)) {}
    TValorColuna(long long v) : FValor(v) {}
    TValorColuna(Currency v) : FValor(v) {}
    TValorColuna(double v) : FValor(v) {}
    TValorColuna(TDateTime v) : FValor(v) {}
    template <int N> TValorColuna(const TTextoCortado<N>& v) : FValor(v.Texto()) {}
    template <int N> TValorColuna(TValorArredondado<N> v) : FValor(v.Valor()) {}
    // Flags are written as "T" or "F" texts.
    TValorColuna(bool) = delete;

    // NULL of the column's type.
    template <class T> static TValorColuna Nulo() {
        TValorColuna v{T{}};
        v.FNulo = true;
        return v;
    }

    const TValor& Valor() const noexcept { return FValor; }
    bool EhNulo() const noexcept { return FNulo; }

private:
    TValor FValor;
    bool FNulo = false;
};

// How a column's value turns into NULL besides an empty text, which always does.
enum class TNuloColuna { Nunca, QuandoZero };

// One column of an insert: its name, the rule that gives its value from the row's context, its NULL rule.
template <class C> struct TColunaSQL {
    const char* Nome;
    TValorColuna (*Valor)(const C&);
    TNuloColuna Nulo = TNuloColuna::Nunca;
};

// Sets one parameter through the builder: an empty text, a value marked NULL, or a zero under QuandoZero is NULL.
void SetParamColuna(TSqlAdd& pSqlAdd, const std::string& pNome, const TValorColuna& pValor,
                    TNuloColuna pNulo = TNuloColuna::Nunca);

// Every column of the table from the context, in table order; the parameters named pPrefixo + column. The rules
// leave the statement's text alone, so its parameters are looked up in one run.
template <class C>
void PreencheColunas(TSqlAdd& pSqlAdd, std::span<const TColunaSQL<C>> pColunas, const C& pContexto,
                     const char* pPrefixo = "") {
    TSqlAdd::TParamRun run(pSqlAdd);
    std::string nome = pPrefixo;
    const size_t prefixo = nome.size();
    for (const TColunaSQL<C>& coluna : pColunas) {
        nome.resize(prefixo);
        nome += coluna.Nome;
        SetParamColuna(pSqlAdd, nome, coluna.Valor(pContexto), coluna.Nulo);
    }
}

// "A, B, C" and ":A, :B, :C" of the table's columns, for the column and values lists of an insert.
template <class C> std::string ListaColunas(std::span<const TColunaSQL<C>> pColunas, const char* pPrefixo = "") {
    std::string lista;
    for (const TColunaSQL<C>& coluna : pColunas) {
        if (!lista.empty())
            lista += ", ";
        lista += pPrefixo;
        lista += coluna.Nome;
    }
    return lista;
}

// "A = :A, B = :B" of the table's columns, for the set list of an update.
template <class C> std::string ListaAtribuicoes(std::span<const TColunaSQL<C>> pColunas) {
    std::string lista;
    for (const TColunaSQL<C>& coluna : pColunas) {
        if (!lista.empty())
            lista += ", ";
        lista += std::string(coluna.Nome) + " = :" + coluna.Nome;
    }
    return lista;
}
