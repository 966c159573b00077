/*
 * Describes a document series by its names, its document model and the item counts per note, kept
 * apart for products and services.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// A document series of a branch.
class TSerie : public TKorvelObject {
public:
    explicit TSerie(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    std::string Serie;
    std::string SerieFiscal;
    TEnumModeloDocumento Modelo = TEnumModeloDocumento::mdVazio;
    int QuantidadeItensDeProdutosPorNota = 0;
    int QuantidadeItensDeServicoPorNota = 0;
};
