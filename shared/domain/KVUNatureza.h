/*
 * Holds one operation nature as plain fields, with no logic of its own. Until other code fills
 * them, the texts are empty, the flags false and the type "not informed".
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// The operation nature of the back office (a row of TD_NAT), keyed by its code.
class TNatureza : public TKorvelObject {
public:
    // Only the key is stored; Nature is not filled from it.
    explicit TNatureza(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    TEnumTipoNatureza TipNat = TEnumTipoNatureza::TEnumTipoNatureza_NaoInformado;
    std::string Nature;
    std::string NatDen;
    std::string NatFor;
    std::string NatRed;
    std::string NatRef;
    std::string NatEsd;
    std::string NatEsf;
    bool Tribut = false;
    bool LanVen = false;
    bool Financ = false;
    bool MovEst = false;
    std::string CstNor;
    std::string Cst_St;
    std::string SerVin;
    bool ConLoc = false;
    bool Consfi = false;
    std::string SitPIS;
    std::string SitCOF;
};
