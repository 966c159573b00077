/*
 * Identifies an equipment type by branch and sequence, which the helper joins unpadded into one
 * key, or into an empty key without a branch.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"

#include <string>

// Key: branch + sequence.
class TTipoDeEquipamento : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Sequen;
};

class TTipoDeEquipamentoHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pSequen) {
        return pFilial.empty() ? std::string() : pFilial + pSequen;
    }
};
