#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

class TTabelaDePrecos : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    int Codigo = 0;
    std::string Descricao;
};

class TTabelaDePrecosHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pCodigo);
    static std::string ExtraiFilialDaChave(const std::string& pChave);
    // The trimmed code part as an integer (0 when empty); raises when it is not one.
    static int ExtraiCodigoDaChave(const std::string& pChave);
    static std::unique_ptr<TTabelaDePrecos> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TTabelaDePrecos* pObject);
};
