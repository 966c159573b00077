#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <string>

// The issued document whose imported goods are received (KV_VEN with the kind of its nature).
class TReceberMercadoriaImportacao {
public:
    std::string Filial;
    std::string Sequen;
    std::string NumeroECF;
    std::string Serie;
    std::string NumeroNota;
    TEnumTipoNatureza TipoNatureza = TEnumTipoNatureza::TEnumTipoNatureza_NaoInformado;
    // "A" open, "Q" settled; "C" and any other letter cancelled.
    TEnumSituacaoDocEmitido Situacao = TEnumSituacaoDocEmitido::tfCancelada;
};
