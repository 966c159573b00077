/*
 * Builds and splits payment plan keys and converts plans to and from JSON. A key is the branch
 * followed directly by the code, with no separator, so splitting relies on a branch of exactly 3
 * characters.
 */
#include "shared/domain/KVUPlanoDePagamento.h"

#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUJSONDominio.h"

// Without a branch the key is empty, even when a code is given.
std::string TPlanoDePagamentoHelper::MontaChave(const std::string& pFilial, const std::string& pCodigo) {
    return pFilial.empty() ? std::string() : pFilial + pCodigo;
}

std::string TPlanoDePagamentoHelper::ExtraiFilialDaChave(const std::string& pChave) {
    return Copy(pChave, 1, 3);
}

// The code starts at position 4, right after the branch: "001A7" splits into "001" and "A7".
std::string TPlanoDePagamentoHelper::ExtraiCodigoDaChave(const std::string& pChave) {
    return Copy(pChave, 4, 99);
}

std::unique_ptr<TPlanoDePagamento> TPlanoDePagamentoHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto p = std::make_unique<TPlanoDePagamento>(jsondominio::Chave(o));
    p->Filial = TJSONUtil::GetStr(o, "Filial");
    p->Codigo = TJSONUtil::GetStr(o, "Codigo");
    p->Descricao = TJSONUtil::GetStr(o, "Descricao");
    return p;
}

TJSONValue TPlanoDePagamentoHelper::toJSON(const TPlanoDePagamento* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["Filial"] = TJSONUtil::SetStr(pObject->Filial);
    o["Codigo"] = TJSONUtil::SetStr(pObject->Codigo);
    o["Descricao"] = TJSONUtil::SetStr(pObject->Descricao);
    return o;
}
