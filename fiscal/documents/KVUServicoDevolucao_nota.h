#pragma once

// What the return service's units that build a note share.
#include "fiscal/documents/KVUServicoDevolucao.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"

#include <string>

// The per-return state of the builder.
struct TServicoDevolucao::TNotaEmConstrucao {
    const TDevolucao& Devolucao;
    const TDocEmitido& Venda;
    TDocEmitidoEletronico& Nota;
    const TEndereco* EnderecoParceiro = nullptr;
    std::string UFDestino;
    std::string UFFilial;
    std::string UFEmitente;
};
