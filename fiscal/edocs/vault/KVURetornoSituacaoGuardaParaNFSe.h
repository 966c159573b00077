#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>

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

class TRetornoSituacaoGuardaParaNFSeHelper {
public:
    // The state as its code ("1", "C", ...).
    static TJSONValue toJSON(const TRetornoSituacaoGuardaParaNFSe& pObject);
    // Absent keys read as empty; a value that is no object raises.
    static std::unique_ptr<TRetornoSituacaoGuardaParaNFSe> fromJSON(const TJSONValue* pJsonObj);
};
