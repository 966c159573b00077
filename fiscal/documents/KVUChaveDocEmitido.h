#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// The identification of an issued document, as the document lists hand it out.
class TChaveDocEmitido : public TKorvelObject {
public:
    explicit TChaveDocEmitido(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    std::string Filial;
    std::string Sequen;
    std::string NumeroECF;
    std::string SerieInterna;
    int NumeroNota = 0;
    int SerieFiscal = 0;
    TEnumModeloDocumento ModeloFiscal = TEnumModeloDocumento::mdVazio;
};

// A transfer's key with the ICMS credit it carries.
class TChaveDocEmitidoCreditoICMS : public TChaveDocEmitido {
public:
    using TChaveDocEmitido::TChaveDocEmitido;

    Currency ValorCreditoICMS;
};

// A document whose bank titles cannot be registered, with the reason.
class TChaveDocEmitidoInconsistente : public TChaveDocEmitido {
public:
    using TChaveDocEmitido::TChaveDocEmitido;

    std::string MensagemInconsistencia;
};
