#pragma once

#include "platform/rtl/Zip.h"

#include <string>

// The library's settings file: "fiscora.ini" beside the library, or the file that the environment
// variable KORVEL_FISCORA_SETTINGS names.
constexpr const char* VariavelConfiguracaoFiscora = "KORVEL_FISCORA_SETTINGS";

std::string CaminhoConfiguracaoFiscora();

// [Descompactacao] of the settings file: the limits on unpacking what came from outside. LimiteTotal
// (bytes, 268435456), LimiteEntradas (1000) and LimiteTaxa (200 times the packed size); a key missing or
// not above 0 keeps its default. Read at each call.
TZipLimits LimitesDescompactacaoFiscora();
