#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/Variant.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"

#include <memory>
#include <string>

// One totaliser of a reduction Z.
class TReducaoZTotalizador : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    // "T" ICMS rate, "S" ISS rate, "F", "I", "N", "C", "DT", "AT".
    std::string Tipo;
    Currency Aliquota;
    Currency ValorBase;
    Currency ValorTotal;
    int OrdemAliquota = 0;
    std::string TotalizadorParcial;
    // The totaliser as the fiscal files name it: a rate of four digits, or a fixed code.
    std::string Totali() const;
    // "M" for an ICMS rate, "S" for an ISS rate, "O" otherwise.
    std::string Tiptot() const;
};

using TListaReducaoZTotalizador = TKorvelList<TReducaoZTotalizador>;

// The reduction Z that closes a fiscal printer's day; owns its totalisers.
class TReducaoZ : public TKorvelObject {
public:
    explicit TReducaoZ(const Variant& pChave = Variant());

    std::string Filial;
    std::string NumeroECF;
    int CupomInicial = 0;
    int CupomFinal = 0;
    int COO = 0;
    int CRZ = 0;
    Currency GTInicial;
    Currency GTFinal;
    TDateTime DataFechamento;
    int QuantidadeNF = 0;
    TDateTime DataOperacao;
    int CRO = 0;
    std::string Observacao;
    TListaReducaoZTotalizador* GetTotalizadores() const { return FTotalizadores.get(); }
    TListaReducaoZTotalizador* Totalizadores() const { return FTotalizadores.get(); }
    // Takes the given list and hands the one it replaces back to the caller.
    std::unique_ptr<TListaReducaoZTotalizador> SetTotalizadores(std::unique_ptr<TListaReducaoZTotalizador> Value);

private:
    std::unique_ptr<TListaReducaoZTotalizador> FTotalizadores;
};
