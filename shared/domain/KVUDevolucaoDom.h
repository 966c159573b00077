#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUEstoque.h"

#include <memory>
#include <string>

// A return reason with the stock that returned goods go back to (owned).
class TDevolucaoDom : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
    std::string Descricao;
    int CreditaICMS = 0;
    std::unique_ptr<TEstoque> DevolucaoEstoque;
};
