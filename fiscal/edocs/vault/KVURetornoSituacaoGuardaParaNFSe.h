#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// The state of an NFS-e's vault row as the NFS-e operations answer it.
class TRetornoSituacaoGuardaParaNFSe {
public:
    TEnumSituacaoGuarda Situacao = TEnumSituacaoGuarda::sgNulo;
    std::string CodigoVerificacao;
    std::string Protocolo;
    TDateTime DataAutorizacao;
    std::string NFSeNumero;
    std::string CodigoCancelamento;
    std::string ProtocoloDeCancelamento;
    TDateTime DataDeCancelamento;
};
