#pragma once

#include "fiscal/middleware/KVULinhaEtiqueta.h"

#include <string>

// A text line of a label in a printer font.
class TTextoEtiqueta : public TLinhaEtiqueta {
public:
    using TLinhaEtiqueta::TLinhaEtiqueta;

    int MultiplicadorH = 0;
    bool ImprimirReverso = false;
    int SubFonte = 0;
    int MultiplicadorV = 0;
    std::string Fonte;
};
