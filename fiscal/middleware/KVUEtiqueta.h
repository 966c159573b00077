#pragma once

#include "fiscal/middleware/KVUColunaEtiqueta.h"
#include "shared/base/KVUKorvelList.h"

#include <string>

// A label layout: the feed between labels, a free detail text and the columns, owned.
class TEtiqueta : public TKorvelObject {
public:
    TEtiqueta() : TKorvelObject(std::string()) {}

    TKorvelList<TColunaEtiqueta> Colunas;
    std::string Detalhamento;
    int Avanco = 0;
};
