#pragma once

#include "fiscal/paf/blocox/ACBrBlocoX_Enumeradores.h"
#include "platform/dfe/DFeConfiguration.h"

// The Bloco X component's settings: the common groups and the layout version.
class TConfiguracoesBlocoX : public TDFeConfiguration {
public:
    TVersaoER VersaoER = TVersaoER::erv0204;
};
