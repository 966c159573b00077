#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <string>

// The partner of a tax calculation (customer, supplier or own branch).
class TImpostosParceiro {
public:
    const std::string& ChaveParceiro() const { return FChaveParceiro; }
    // A blank key is refused with a message and the previous key stays.
    void SetChaveParceiro(const std::string& pValor);

    TEnumTipoParceiro TipoParceiro = TEnumTipoParceiro::TEnumTipoParceiro_Fisica;
    TEnumDetTipoParceiro DetalheTipoParceiro = TEnumDetTipoParceiro::dtpNulo;
    TEnumTipoDocumento TipoDocumento = TEnumTipoDocumento::TEnumTipoDocumento_RG;
    std::string InscEstadual;
    bool Isento = true;
    bool Simples = false;
    bool EntidadeIsenta = false;
    std::string Suframa;
    std::string Documento;
    int CodigoPais = 1058;

    bool Valida() const;

private:
    std::string FChaveParceiro;
};
