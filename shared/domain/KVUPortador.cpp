/*
 * Converts a receivables holder to and from JSON, with the holder type travelling as text through
 * a pair of TEnum functions. Without a source object the reader gives nullptr, and a null holder
 * gives an empty JSON value.
 */
#include "shared/domain/KVUPortador.h"

#include "shared/domain/KVUJSONDominio.h"

std::unique_ptr<TPortador> TPortadorHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto p = std::make_unique<TPortador>();
    // Assigned after construction because the constructors take no key.
    p->Chave = jsondominio::Chave(o);
    p->Codigo = TJSONUtil::GetInt(o, "Codigo");
    p->TipoPortador = TEnum::TipoPortadorFromStr(TJSONUtil::GetStr(o, "TipoPortador"));
    p->Descricao = TJSONUtil::GetStr(o, "Descricao");
    return p;
}

TJSONValue TPortadorHelper::toJSON(const TPortador* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["Codigo"] = TJSONUtil::SetInt(pObject->Codigo);
    o["TipoPortador"] = TJSONUtil::SetStr(TEnum::TipoPortadorToStr(pObject->TipoPortador));
    o["Descricao"] = TJSONUtil::SetStr(pObject->Descricao);
    return o;
}
