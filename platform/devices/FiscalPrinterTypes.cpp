/*
 * Converts printer models and states to and from their names through two constant tables. Going
 * from value to name indexes a table by the enumerator's number, while going back scans for an
 * exact, case-sensitive match and raises when there is none. The returned views point at string
 * literals, so they stay valid for the whole run.
 */
#include "platform/devices/FiscalPrinterTypes.h"

#include "platform/rtl/Exception.h"

#include <array>

namespace {

struct ModelRow {
    TFiscalPrinterModel Model;
    std::string_view Name;
    std::string_view Text;
};

// In declaration order.
constexpr std::array<ModelRow, 18> Models = {{
    {ecfNenhum, "ecfNenhum", "Nenhum"},
    {ecfNaoFiscal, "ecfNaoFiscal", "NaoFiscal"},
    {ecfBematech, "ecfBematech", "Bematech"},
    {ecfSweda, "ecfSweda", "Sweda"},
    {ecfDaruma, "ecfDaruma", "Daruma"},
    {ecfSchalter, "ecfSchalter", "Schalter"},
    {ecfMecaf, "ecfMecaf", "Mecaf"},
    {ecfYanco, "ecfYanco", "Yanco"},
    {ecfDataRegis, "ecfDataRegis", "DataRegis"},
    {ecfUrano, "ecfUrano", "Urano"},
    {ecfICash, "ecfICash", "ICash"},
    {ecfQuattro, "ecfQuattro", "Quattro"},
    {ecfFiscNET, "ecfFiscNET", "FiscNET"},
    {ecfEpson, "ecfEpson", "Epson"},
    {ecfNCR, "ecfNCR", "NCR"},
    {ecfSwedaSTX, "ecfSwedaSTX", "SwedaSTX"},
    {ecfEscECF, "ecfEscECF", "EscECF"},
    {ecfECFVirtual, "ecfECFVirtual", "ECFVirtual"},
}};

// The position is the enumerator's value in both directions, so a state added or moved in the enum
// needs the same change here: "estVenda" at position 2 converts to and from value 2.
constexpr std::array<std::string_view, 9> States = {
    "estNaoInicializada", "estLivre",   "estVenda",   "estPagamento", "estRelatorio",
    "estBloqueada",       "estRequerZ", "estRequerX", "estNaoFiscal",
};

} // namespace

std::string_view FiscalPrinterModelName(TFiscalPrinterModel model) {
    // Relies on each row sitting at its enumerator's number; a value past the last row makes at()
    // throw std::out_of_range.
    return Models.at(static_cast<size_t>(model)).Name;
}

std::string_view FiscalPrinterModelText(TFiscalPrinterModel model) {
    return Models.at(static_cast<size_t>(model)).Text;
}

TFiscalPrinterModel FiscalPrinterModelFromName(std::string_view name) {
    for (const auto& row : Models)
        if (row.Name == name)
            return row.Model;
    throw EConvertError("Modelo de impressora fiscal desconhecido: " + std::string(name));
}

std::string_view FiscalPrinterStateName(TFiscalPrinterState state) {
    return States.at(static_cast<size_t>(state));
}

TFiscalPrinterState FiscalPrinterStateFromName(std::string_view name) {
    for (size_t i = 0; i < States.size(); ++i)
        if (States[i] == name)
            return static_cast<TFiscalPrinterState>(i);
    throw EConvertError("Estado de impressora fiscal desconhecido: " + std::string(name));
}
