#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelObject.h"

#include <string>

// The product record sent to the outside point-of-sale controller, with its English names.
// Amounts are texts with "." and two decimals.
class TProduct : public TKorvelObject {
public:
    // The key given is ignored.
    explicit TProduct(const std::string& /*pChave*/ = std::string()) {}

    std::string ProductID;
    std::string StatusID;
    std::string ProductGroupID;
    std::string ProductTypeID;
    std::string UnitTypeID;
    std::string name;
    std::string NameEng;
    std::string InternalCode;
    std::string BarCode;
    std::string ImageBase64;
    std::string NFCeNCM;
    std::string NFCeCFOP;
    std::string NFCeCST = "00";
    std::string NFCeCEST;
    std::string NFCeAliqICMS = "0.00";
    std::string SalePrice = "0.00";
    std::string NFCeCSTPIS;
    std::string NFCeAliqPIS;
    std::string NFCeCSTCOFINS;
    std::string NFCeAliqCOFINS;
    std::string NFCeBaseRedICMS = "0.00";
    std::string NFCeCodBenef;
    std::string NFCeMotBenef;
    std::string FilMat;
    std::string CodMat;
    int CodCor = 0;
    int CodTam = 0;
    Currency FatCon;
    std::string UniMed;
    std::string DesMed;
    bool ProducaoPropria = false;
    bool Kit = false;
    bool Ativo = false;
    int Depart = 0;
    std::string DesDep;
};
