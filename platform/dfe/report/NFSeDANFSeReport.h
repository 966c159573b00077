#pragma once

#include "platform/dfe/NFSeDANFSe.h"

#include <string>

// The DANFSE drawn from a graphic template of platform/report (read with TACBrNFeDANFEFR::CarregaModelo).
class TACBrNFSeDANFSeFR : public TACBrNFSeDANFSeClass {
public:
    std::string FastFile;
    bool ModoSilencioso = false;
};
