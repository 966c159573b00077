#pragma once

#include "platform/data/TDataSet.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The tables that read a tax model's records from the columns of a row: each line names the column and how its value
// lands in the record, applied by one routine.
namespace modelo_impostos {

// One column of a row with the conversions the tables use; a null column (a constant line) reads as empty.
class TColuna {
public:
    explicit TColuna(const TField* f) : TColuna(f, f && f->IsNumeric()) {}
    // A column whose kind was taken when it was bound.
    TColuna(const TField* f, bool pNumerica) : f_(f), numerica_(pNumerica) {}

    std::string Texto() const { return f_ ? f_->AsString() : std::string(); }
    bool EhT() const { return Texto() == "T"; }
    // A text with a number (the rate lists hold their rates as text), or a number; anything else is 0. Each value
    // is read once, in place (a null reads as 0 or as an empty text).
    double Real() const {
        if (!f_)
            return 0;
        if (numerica_)
            return Numero();
        std::string t = Trim(f_->AsString());
        std::replace(t.begin(), t.end(), '.', ',');
        double d = 0;
        return TryStrToFloat(t, d) ? d : 0;
    }
    Currency Moeda() const { return Currency(ArredondaValor(Real(), 4)); }
    int Inteiro() const {
        if (!f_)
            return 0;
        if (numerica_)
            return static_cast<int>(Numero());
        return StrToIntDef(Trim(f_->AsString()), 0);
    }
    // A flag as the field reads it: a number other than 0, or a text that begins with T or Y.
    bool Logico() const {
        if (!f_)
            return false;
        if (numerica_)
            return Numero() != 0;
        const std::string t = f_->AsString();
        return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
    }
    // Another column of the same row.
    TColuna Outra(const char* pNome) const { return TColuna(&f_->DataSet().FieldByName(pNome)); }

private:
    // The number of a numeric column, read in place; a null is 0.
    double Numero() const {
        Variant copia;
        const Variant& v = f_->DataSet().FieldValueRef(*f_, copia);
        return v.IsClear() ? 0 : v.AsDouble();
    }

    const TField* f_;
    bool numerica_;
};

// A line of a record's table: the column read (none for a constant) and how it lands in the record.
template <class R> struct TCampo {
    const char* Coluna;
    void (*Atribui)(R&, const TColuna&);
};

// A table bound to a dataset: its columns found once, then applied to the current row.
template <class R> class TTabelaLigada {
public:
    template <size_t N> TTabelaLigada(TDataSet& d, const TCampo<R> (&tabela)[N]) {
        linhas_.reserve(N);
        for (const TCampo<R>& c : tabela) {
            const TField* f = c.Coluna ? &d.FieldByName(c.Coluna) : nullptr;
            linhas_.push_back({&c, f, f && f->IsNumeric()});
        }
    }
    void Preenche(R& r) const {
        for (const TLinha& l : linhas_)
            l.Campo->Atribui(r, TColuna(l.Field, l.Numerica));
    }

private:
    struct TLinha {
        const TCampo<R>* Campo;
        const TField* Field;
        bool Numerica;
    };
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
