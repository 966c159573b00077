#pragma once

#include "platform/rtl/Currency.h"

#include <string>

// The system parameters of imports that an issued document's tax calculation hands to the engine.
class TParametrosSistema {
public:
    Currency AliqICMSImportacao;
    Currency PercDiferimentoImportacao;
    std::string TTD_NFImp;
};
