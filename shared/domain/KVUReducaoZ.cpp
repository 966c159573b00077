/*
 * Gives each totaliser its code and its group letter, and looks after the list that a reduction
 * owns. Rate totalisers derive the code from Aliquota, the others find it in a fixed table.
 */
#include "shared/domain/KVUReducaoZ.h"

#include "platform/rtl/Format.h"
#include "shared/base/KVUFuncoes.h"

#include <array>
#include <string_view>

namespace {

struct TCodigoTotalizador {
    std::string_view Tipo;
    std::string_view Totali;
};

constexpr std::array<TCodigoTotalizador, 6> CodigosTotalizador{{
    {"F", "SUBS"},
    {"I", "ISEN"},
    {"N", "NAOT"},
    {"C", "CANC"},
    {"DT", "DESC"},
    {"AT", "ACRE"},
}};

} // namespace

std::string TReducaoZTotalizador::Totali() const {
    // The rate goes out in hundredths, filled with zeros to four: 18.00 gives "1800", 7.50 gives
    // "0750". Trunc drops what lies beyond the second decimal.
    if (Tipo == "T" || Tipo == "S")
        return PreencheEsquerda(IntToStr((Aliquota * Currency(100)).Trunc()), U'0', 4);
    for (const auto& c : CodigosTotalizador)
        if (Tipo == c.Tipo)
            return std::string(c.Totali);
    return std::string();
}

std::string TReducaoZTotalizador::Tiptot() const {
    if (Tipo == "T")
        return "M";
    if (Tipo == "S")
        return "S";
    return "O";
}

TReducaoZ::TReducaoZ(const Variant& pChave)
    : TKorvelObject(VarToStr(pChave)), FTotalizadores(std::make_unique<TListaReducaoZTotalizador>()) {}

std::unique_ptr<TListaReducaoZTotalizador>
TReducaoZ::SetTotalizadores(std::unique_ptr<TListaReducaoZTotalizador> Value) {
    // After the swap Value holds the former list, so returning it passes on its ownership.
    std::swap(FTotalizadores, Value);
    return Value;
}
