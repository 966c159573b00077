#pragma once

#include <string>

// The library's settings file: "fiscora.ini" beside the library, or the file that the environment
// variable KORVEL_FISCORA_SETTINGS names.
constexpr const char* VariavelConfiguracaoFiscora = "KORVEL_FISCORA_SETTINGS";

std::string CaminhoConfiguracaoFiscora();
