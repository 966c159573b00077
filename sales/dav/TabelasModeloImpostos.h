#pragma once

#include "platform/data/TDataSet.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"
#include "shared/base/KVUFuncoes.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

// The tables that read a tax model's records from the columns of a row: each line names the column and how its value
// lands in the record, applied by one routine.
namespace modelo_impostos {

// A rate held as text with "." or "," before its decimals ("18", "4,5", "-0.25"), read without copies; false for
// any other form, which the caller reads the long way.
inline bool TaxaSimples(std::string_view t, double& d) {
    if (FormatSettings.DecimalSeparator != ',' || t.empty() || t.size() > 30)
        return false;
    char numero[32];
    size_t n = 0, i = 0;
    if (t[0] == '-')
        numero[n++] = t[i++];
    const size_t inteiros = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        numero[n++] = t[i++];
    if (i == inteiros)
        return false;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        numero[n++] = '.';
        const size_t decimais = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            numero[n++] = t[i++];
        if (i == decimais)
            return false;
    }
    if (i != t.size())
        return false;
    const auto r = std::from_chars(numero, numero + n, d);
    return r.ec == std::errc() && r.ptr == numero + n;
}

// One column of a row with the conversions the tables use; a null column (a constant line) reads as empty. Given the
// row's value of a data column, it reads that value instead of asking the dataset.
class TColuna {
public:
    explicit TColuna(const TField* f) : TColuna(f, f && f->IsNumeric()) {}
    // A column whose kind was taken when it was bound.
    TColuna(const TField* f, bool pNumerica, const Variant* pValor = nullptr)
        : f_(f), numerica_(pNumerica), valor_(pValor) {}

    std::string Texto() const {
        std::string copia;
        const std::string_view t = TextoEmLugar(copia);
        return copia.empty() ? std::string(t) : copia;
    }
    bool EhT() const {
        std::string copia;
        return TextoEmLugar(copia) == "T";
    }
    // A text with a number (the rate lists hold their rates as text), or a number; anything else is 0. Each value
    // is read once, in place (a null reads as 0 or as an empty text).
    double Real() const {
        if (!f_)
            return 0;
        if (numerica_)
            return Numero();
        std::string copia;
        const std::string_view lido = TrimView(TextoEmLugar(copia));
        double d = 0;
        if (TaxaSimples(lido, d))
            return d;
        std::string t(lido);
        std::replace(t.begin(), t.end(), '.', ',');
        return TryStrToFloat(t, d) ? d : 0;
    }
    Currency Moeda() const { return Currency(ArredondaValor(Real(), 4)); }
    int Inteiro() const {
        if (!f_)
            return 0;
        if (numerica_)
            return static_cast<int>(Numero());
        std::string copia;
        return StrToIntDef(TrimView(TextoEmLugar(copia)), 0);
    }
    // A flag as the field reads it: a number other than 0, or a text that begins with T or Y.
    bool Logico() const {
        if (!f_)
            return false;
        if (numerica_)
            return Numero() != 0;
        std::string copia;
        const std::string_view t = TextoEmLugar(copia);
        return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
    }
    // Another column of the same row.
    TColuna Outra(const char* pNome) const { return TColuna(&f_->DataSet().FieldByName(pNome)); }

private:
    // The number of a numeric column, read in place; a null is 0.
    double Numero() const {
        Variant copia;
        const Variant& v = valor_ ? *valor_ : f_->DataSet().FieldValueRef(*f_, copia);
        return v.IsClear() ? 0 : v.AsDouble();
    }
    // The column's text as AsString gives it: the row's own text in place, or a copy kept in pCopia.
    std::string_view TextoEmLugar(std::string& pCopia) const {
        if (!f_)
            return {};
        if (!valor_ || f_->DataType() == ftDate) {
            pCopia = f_->AsString();
            return pCopia;
        }
        if (valor_->IsClear())
            return {};
        if (const std::string* t = valor_->IfString())
            return *t;
        pCopia = valor_->AsString();
        return pCopia;
    }

    const TField* f_;
    bool numerica_;
    const Variant* valor_;
};

// A line of a record's table: the column read (none for a constant) and how it lands in the record.
template <class R> struct TCampo {
    const char* Coluna;
    void (*Atribui)(R&, const TColuna&);
};

// The value of a bound column in the row's values, when it is a data column the row holds.
inline const Variant* ValorDaLinha(const std::vector<Variant>* pValores, int pIndice) {
    return pValores && pIndice >= 0 && static_cast<size_t>(pIndice) < pValores->size() ? &(*pValores)[pIndice]
                                                                                       : nullptr;
}

// The index of a bound data column in the row's values; -1 for none or a calculated or look-up column.
inline int IndiceNaLinha(const TField* f) {
    return f && f->FieldKind() == fkData ? f->Index() : -1;
}

// The row's values at pIndices (in order, each once) asked of memory ahead of their reads, all at once: a row's values
// lie apart and are read long after the row was, so each would otherwise wait for memory on its own.
inline void AntecipaLinha(const std::vector<Variant>* pValores, const std::vector<int>& pIndices) {
    if (!pValores)
        return;
    for (const int i : pIndices)
        if (static_cast<size_t>(i) < pValores->size())
            __builtin_prefetch(&(*pValores)[static_cast<size_t>(i)]);
}

// The sorted positions of a set of data columns, each once.
inline std::vector<int> IndicesUnicos(std::vector<int> pIndices) {
    std::sort(pIndices.begin(), pIndices.end());
    pIndices.erase(std::unique(pIndices.begin(), pIndices.end()), pIndices.end());
    return pIndices;
}

// A table bound to a dataset: its columns found once, then applied to the current row.
template <class R> class TTabelaLigada {
public:
    // One or more tables, their lines applied in order.
    template <size_t... N> TTabelaLigada(TDataSet& d, const TCampo<R> (&... tabelas)[N]) : dados_(d) {
        linhas_.reserve((N + ...));
        (Liga(d, tabelas), ...);
    }
    // The row's values read once where the dataset gives them (pValores, or the current row's own).
    void Preenche(R& r) const { Preenche(r, dados_.CurrentRowValues()); }
    void Preenche(R& r, const std::vector<Variant>* pValores) const {
        for (const TLinha& l : linhas_)
            l.Campo->Atribui(r, TColuna(l.Field, l.Numerica, ValorDaLinha(pValores, l.Indice)));
    }

    // The row positions of its data columns, added to pIndices.
    void Indices(std::vector<int>& pIndices) const {
        for (const TLinha& l : linhas_)
            if (l.Indice >= 0)
                pIndices.push_back(l.Indice);
    }

private:
    template <size_t N> void Liga(TDataSet& d, const TCampo<R> (&tabela)[N]) {
        for (const TCampo<R>& c : tabela) {
            const TField* f = c.Coluna ? &d.FieldByName(c.Coluna) : nullptr;
            linhas_.push_back({&c, f, f && f->IsNumeric(), IndiceNaLinha(f)});
        }
    }

    struct TLinha {
        const TCampo<R>* Campo;
        const TField* Field;
        bool Numerica;
        int Indice;
    };
    TDataSet& dados_;
    std::vector<TLinha> linhas_;
};

template <class R, size_t N> void Preenche(R& r, TDataSet& d, const TCampo<R> (&tabela)[N]) {
    TTabelaLigada<R>(d, tabela).Preenche(r);
}

// Columns bound once (T built from the dataset) and kept from one run to the next while the dataset lives with the
// same fields: a dataset reopened with other fields, or another dataset, binds them again. The caller holds what it
// was given for the length of its run.
template <class T> class TLigacoesGuardadas {
public:
    template <class Cria> std::shared_ptr<T> Para(TDataSet& d, Cria&& cria) {
        for (TEntrada& e : entradas_)
            if (e.Dados == &d && !e.Vivo.expired() && e.Versao == d.FieldsVersion())
                return e.Ligacoes;
        std::erase_if(entradas_, [&d](const TEntrada& e) { return e.Dados == &d || e.Vivo.expired(); });
        entradas_.push_back({&d, d.Liveness(), d.FieldsVersion(), std::make_shared<T>(cria())});
        return entradas_.back().Ligacoes;
    }

private:
    struct TEntrada {
        const TDataSet* Dados;
        std::weak_ptr<int> Vivo;
        unsigned Versao;
        std::shared_ptr<T> Ligacoes;
    };
    std::vector<TEntrada> entradas_;
};

} // namespace modelo_impostos
