#pragma once

#include "platform/rtl/TDateTime.h"

// The moments the middleware's periodic jobs keep between runs (the one row of controles).
class TControles {
public:
    TDateTime UltimaAtualizacaoStatus;
    TDateTime UltimaAtualizacaoNFSe;
};
