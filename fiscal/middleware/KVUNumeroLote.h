#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <string>

// A lot counter, keyed by model, branch and series.
class TNumeroLote {
public:
    int Id = 0;
    TEnumModeloDocumento ModeloFiscal = TEnumModeloDocumento::mdVazio;
    std::string CodigoFilial;
    std::string CodigoSerie;
    int UltimoCodigo = 0;
};
