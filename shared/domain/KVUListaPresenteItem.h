/*
 * Describes one item of a gift list and builds its key from branch, sequence and item number.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"

#include <string>

// An item of a gift list.
class TListaPresenteItem : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Sequen;
    int NumeroItem = 0;
};

class TListaPresenteItemHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pSequen, int pNumeroItem) {
        // Parts are joined as given and the item number is not padded; an empty branch gives an
        // empty key.
        return pFilial.empty() ? std::string() : pFilial + pSequen + std::to_string(pNumeroItem);
    }
};
