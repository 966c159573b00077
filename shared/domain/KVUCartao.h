#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelObject.h"

#include <string>

// A card operator with its rates and days of credit and debit and its accreditor.
class TCartao : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
    std::string Descricao;
    Currency TaxaCredito;
    Currency TaxaDebito;
    int DiasCredito = 0;
    int DiasDebito = 0;
    std::string CNPJCredenciadora;
    std::string CodigoCredenciadora;
};
