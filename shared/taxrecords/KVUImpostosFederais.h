/*
 * Holds the IPI, PIS, COFINS and withholding settings of a product or service as plain fields,
 * with rates in percentage points. Nothing is validated here, so consistency is up to the code
 * that fills the record.
 */
#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <string>

// Federal tax data of a product or service.
class TImpostosFederais {
public:
    double AliqIPI = 0;
    // Factor that adds IPI to a price: a rate of 5 gives 1.05, and a rate of 0 gives 1, which
    // leaves the price unchanged.
    double AliqIPIDecimalParaAcresc() const { return 1 + AliqIPI / 100; }
    std::string SitIPI;
    int CodEnquadramentoIPI = 0;
    std::string ExcecaoIPI;
    std::string SitPisCof;
    double AliqPisVenda = 0;
    double AliqCofVenda = 0;
    double AliqPisImp = 0;
    double AliqCofImp = 0;
    double AliqPisValor = 0;
    double AliqCofValor = 0;
    bool IsentoPisCofins = false;
    bool RetiraICMSProprioDaBasePisCofins = false;
    double AliqIRRF = 0;
    double AliqSOC = 0;
    bool RetemPisCofCSSL = true;
    bool Substituido = false;
    bool SubstitutoFederal = false;
    TEnumTipoMPBem TipoMPBem = TEnumTipoMPBem::TEnumTipoMPBem_Vazio;

    bool Valida() const { return true; }
};
