#pragma once

#include "platform/devices/FiscalPrinterTypes.h"

#include <span>
#include <string>
#include <string_view>

struct TModeloCupomat {
    std::string_view Nome;
    TFiscalPrinterModel Modelo;
};

// The model names the caller may pass to Korvel_DefineModelo, in their table order.
std::span<const TModeloCupomat> TabelaModelos();
// The model of a name, compared exactly; any other name is ecfNenhum.
TFiscalPrinterModel ModeloPorNome(const std::string& pNome);
