/*
 * Converts the answer of a correction letter to a JSON object and back. Both directions spell the
 * same five keys by hand, so a field added or renamed in one must be changed in the other.
 */
#include "fiscal/edocs/api/KVURetornoCartaCorrecao.h"

#include "platform/rtl/Exception.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

TJSONValue TRetornoCartaCorrecaoHelper::toJSON(const TRetornoCartaCorrecao& pObject) {
    TJSONValue j = TJSONValue::object();
    j["XMLCartaCorrecao"] = TJSONUtil::SetStr(pObject.XMLCartaCorrecao);
    j["XMLNota"] = TJSONUtil::SetStr(pObject.XMLNota);
    j["Status"] = TJSONUtil::SetInt(pObject.Status);
    j["NumeroProtocolo"] = TJSONUtil::SetStr(pObject.NumeroProtocolo);
    j["DataRegistro"] = TJSONUtil::SetDateTime(pObject.DataRegistro);
    return j;
}

std::unique_ptr<TRetornoCartaCorrecao> TRetornoCartaCorrecaoHelper::fromJSON(const TJSONValue* pJsonObj) {
    // The null test comes first so that is_object() is never called through a null pointer.
    if (!pJsonObj || !pJsonObj->is_object())
        throw Exception("Retorno da carta de correção inválido.");
    auto r = std::make_unique<TRetornoCartaCorrecao>();
    r->XMLCartaCorrecao = TJSONUtil::GetStr(pJsonObj, "XMLCartaCorrecao");
    r->XMLNota = TJSONUtil::GetStr(pJsonObj, "XMLNota");
    r->Status = TJSONUtil::GetInt(pJsonObj, "Status");
    r->NumeroProtocolo = TJSONUtil::GetStr(pJsonObj, "NumeroProtocolo");
    // Must stay paired with SetDateTime in toJSON, so the date is read by the counterpart of its
    // writer.
    r->DataRegistro = TJSONUtil::GetDateTime(pJsonObj, "DataRegistro");
    return r;
}
