#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// A line of a label column, keyed by its Id: a positioned text (TTextoEtiqueta) or bar code (TBarraEtiqueta).
class TLinhaEtiqueta : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Horizontal = 0;
    TEnumOrientacaoEtiqueta Orientacao = TEnumOrientacaoEtiqueta::TEnumOrientacaoEtiqueta_Nulo;
    int Vertical = 0;
    std::string Texto;
};
