/*
 * Translates the caller's model names into component models by a linear search of a fixed table.
 */
#include "printer/CupomatModelos.h"

#include <array>

namespace {

// Names are matched letter for letter, so renaming one breaks callers that pass it.
constexpr std::array<TModeloCupomat, 16> Modelos = {{
    {"Nenhum", ecfNenhum},
    {"NaoFiscal", ecfNaoFiscal},
    {"Bematech", ecfBematech},
    {"Sweda", ecfSweda},
    {"Daruma", ecfDaruma},
    {"Schalter", ecfSchalter},
    {"Mecaf", ecfMecaf},
    {"Yanco", ecfYanco},
    {"DataRegis", ecfDataRegis},
    {"Urano", ecfUrano},
    {"ICash", ecfICash},
    {"Quattro", ecfQuattro},
    {"FiscNET", ecfFiscNET},
    {"Epson", ecfEpson},
    {"SwedaSTX", ecfSwedaSTX},
    {"EcfEsc", ecfEscECF},
}};

} // namespace

std::span<const TModeloCupomat> TabelaModelos() {
    return Modelos;
}

// "epson" gives ecfNenhum, as "Nenhum" itself does, so the result alone does not tell an unknown
// name from that choice.
TFiscalPrinterModel ModeloPorNome(const std::string& pNome) {
    for (const auto& m : Modelos)
        if (m.Nome == pNome)
            return m.Modelo;
    return ecfNenhum;
}
