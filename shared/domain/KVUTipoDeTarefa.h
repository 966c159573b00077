/*
 * Holds the code and classification of a task type; a new one has code 0, classification Ambos
 * and, by default, an empty key.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

class TTipoDeTarefa : public TKorvelObject {
public:
    explicit TTipoDeTarefa(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    int Codigo = 0;
    TEnumClassificacaoDeTipoDeTarefa ClassificacaoDoTipo =
        TEnumClassificacaoDeTipoDeTarefa::TEnumClassificacaoDeTipoDeTarefa_Ambos;
};
