/*
 * Converts the writer's register code from and to JSON; a source without a usable object gives a
 * null pointer, and a null record gives a default-constructed JSON value.
 */
#include "shared/domain/KVUUsuarioID.h"

#include "shared/domain/KVUJSONDominio.h"

std::unique_ptr<TUsuarioID> TUsuarioIDHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto u = std::make_unique<TUsuarioID>(jsondominio::Chave(o));
    u->Codigo = TJSONUtil::GetInt(o, "Codigo");
    return u;
}

TJSONValue TUsuarioIDHelper::toJSON(const TUsuarioID* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["Codigo"] = TJSONUtil::SetInt(pObject->Codigo);
    return o;
}
