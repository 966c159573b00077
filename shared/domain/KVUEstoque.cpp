/*
 * Converts a stock location to and from JSON, using the same entry names both ways. A null object
 * is written as a default JSON value.
 */
#include "shared/domain/KVUEstoque.h"

#include "shared/domain/KVUJSONDominio.h"

std::unique_ptr<TEstoque> TEstoqueHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    // The key comes from jsondominio::Chave and is not derived from Codigo here.
    auto e = std::make_unique<TEstoque>(jsondominio::Chave(o));
    e->Codigo = TJSONUtil::GetInt(o, "Codigo");
    e->Descricao = TJSONUtil::GetStr(o, "Descricao");
    return e;
}

TJSONValue TEstoqueHelper::toJSON(const TEstoque* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["Codigo"] = TJSONUtil::SetInt(pObject->Codigo);
    o["Descricao"] = TJSONUtil::SetStr(pObject->Descricao);
    return o;
}
