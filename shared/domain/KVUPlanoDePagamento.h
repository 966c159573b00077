/*
 * Declares the payment plan record and its stateless helper. The two Extrai functions take apart
 * what MontaChave joins, and the JSON pair converts the three fields, the reader's result being
 * owned by the caller.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

class TPlanoDePagamento : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Codigo;
    std::string Descricao;
};

class TPlanoDePagamentoHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pCodigo);
    static std::string ExtraiFilialDaChave(const std::string& pChave);
    static std::string ExtraiCodigoDaChave(const std::string& pChave);
    static std::unique_ptr<TPlanoDePagamento> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TPlanoDePagamento* pObject);
};
