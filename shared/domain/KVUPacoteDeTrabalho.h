/*
 * Identifies a record by two text parts and joins them into one key.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"

#include <string>

// Key: branch + sequence.
class TPacoteDeTrabalho : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Sequen;
};

class TPacoteDeTrabalhoHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pSequen) {
        // An empty branch yields an empty key, whatever pSequen holds.
        return pFilial.empty() ? std::string() : pFilial + pSequen;
    }
};
