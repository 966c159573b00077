#pragma once

#include "fiscal/edocs/nfe/KVUGeradorNfe.h"
#include "platform/rtl/CurrencyAbs.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

// What one generation works on: the caller's objects, the call's switches and the note being filled.
struct TGeradorNfe::TContexto {
    TParceiro& Emissor;
    TEndereco& EndEmissor;
    TTransacao& Transacao;
    TDocEmitidoEletronico& Doc;
    TDestinatario& Dest;
    TDateTime DataEmissao;
    TDateTime DataSaidaEntrada;
    TDateTime DataContingencia;
    std::string MotivoContingencia;
    bool Homologacao = false;
    bool GeraInfRespTec = false;
    bool GeravIcmsSubstituto = false;
    bool Teste = false; // the issuer is the test company
    bool H = false;     // homologation
    bool NFCe = false;
    bool V310 = false;
    nfe::TNFe N;
};
