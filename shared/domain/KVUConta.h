/*
 * Plain data for a financial account: branch and sequence strings plus a type, with no logic.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// A financial account.
class TConta : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Sequencia;
    TEnumTipoConta Tipo = TEnumTipoConta{};
};
