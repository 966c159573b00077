#pragma once

#include "fiscal/middleware/KVULinhaEtiqueta.h"

// A bar-code line of a label; its Texto is the code.
class TBarraEtiqueta : public TLinhaEtiqueta {
public:
    using TLinhaEtiqueta::TLinhaEtiqueta;

    TEnumExibeCodigoBarraEtiqueta ExibeCodigo = TEnumExibeCodigoBarraEtiqueta::TEnumExibeCodigoBarraEtiqueta_Padrao;
    int AlturaCodBarras = 0;
    int LarguraBarraFina = 0;
    int LarguraBarraLarga = 0;
    TEnumTipoCodBarraImpressora TipoBarras = TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_EAN13;
};
