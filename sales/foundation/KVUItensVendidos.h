#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"

#include <memory>
#include <string>
#include <string_view>

// Quantity already sold of one product grade cell; the key holds the cell.
class TItensVendidos : public TKorvelObject {
public:
    // Splits the key: branch 1-3, product 4-8 as they stand, colour 9-13 and size 14-18 as integers.
    explicit TItensVendidos(const std::string& pChave);

    std::string FilMat;
    std::string CodMat;
    int CodCor = 0;
    int CodTam = 0;
    double Quantidade = 0;
};

class TItensVendidosHelper {
public:
    // Branch zero-padded to 3, product, colour and size blank-padded to 5; longer parts are kept whole.
    static std::string MontaChave(std::string_view pFilMat, std::string_view pCodMat, int pCodCor, int pCodTam);
};

class TItensVendidosList : public vendalo::TKorvelList<TItensVendidos> {
public:
    TItensVendidos* Localiza(const std::string& pChave) const;
    // Adds the quantity to the entry of the same key, or keeps the item as a new entry.
    void Acumula(std::unique_ptr<TItensVendidos> pItem);
};
