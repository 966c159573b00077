#pragma once

#include "platform/rtl/Currency.h"

#include <cstdint>
#include <string>

// A credit request made at the checkout.
class TSolicitaCredito {
public:
    int64_t Id = 0;
    Currency ValorSolicitado;
    std::string Observacao;
};
