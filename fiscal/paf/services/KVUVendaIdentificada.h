#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelObject.h"

#include <string>

// The sales of one identified customer over a period: the CPF or CNPJ (digits) and the sum of the net values.
class TVendaIdentificada : public TKorvelObject {
public:
    std::string Documento;
    Currency Valor;
};
