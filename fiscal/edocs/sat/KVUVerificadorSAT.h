#pragma once

#include "fiscal/edocs/sat/KVURetornoSAT.h"
#include "fiscal/middleware/KVUCfgSAT.h"

#include <memory>

// Whether a configured device can be used, and the operational status of one.
class TVerificadorSAT {
public:
    // Borrowed.
    const TListaCfgSAT* ListaCfgSAT = nullptr;

    // True at the first active device that answers unblocked; inactive ones are not asked.
    bool ConsultaSATAtivo();
    // The status of the device of that serial; an inactive or unknown one raises.
    std::unique_ptr<TRetornoConsultaStatusOperacional> ConsultaStatusOperacionalSAT(int pNumeroSerie);
};
