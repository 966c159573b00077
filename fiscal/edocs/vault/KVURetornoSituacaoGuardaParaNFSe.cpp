/*
 * Converts the state of an NFS-e's vault row to a JSON object and back. The two functions mirror
 * each other field by field and share nothing but the key names, so a renamed or added key has to
 * change in both.
 */
#include "fiscal/edocs/vault/KVURetornoSituacaoGuardaParaNFSe.h"

#include "platform/rtl/Exception.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

TJSONValue TRetornoSituacaoGuardaParaNFSeHelper::toJSON(const TRetornoSituacaoGuardaParaNFSe& r) {
    TJSONValue j = TJSONValue::object();
    // Goes through SituacaoGuardaToStr, the counterpart of the SituacaoGuardaFromStr used for
    // reading, so the number behind the enum member stays out of the JSON.
    j["Situacao"] = TJSONUtil::SetStr(TEnum::SituacaoGuardaToStr(r.Situacao));
    j["CodigoVerificacao"] = TJSONUtil::SetStr(r.CodigoVerificacao);
    j["Protocolo"] = TJSONUtil::SetStr(r.Protocolo);
    j["DataAutorizacao"] = TJSONUtil::SetDateTime(r.DataAutorizacao);
    j["NFSeNumero"] = TJSONUtil::SetStr(r.NFSeNumero);
    j["CodigoCancelamento"] = TJSONUtil::SetStr(r.CodigoCancelamento);
    j["ProtocoloDeCancelamento"] = TJSONUtil::SetStr(r.ProtocoloDeCancelamento);
    j["DataDeCancelamento"] = TJSONUtil::SetDateTime(r.DataDeCancelamento);
    return j;
}

std::unique_ptr<TRetornoSituacaoGuardaParaNFSe>
TRetornoSituacaoGuardaParaNFSeHelper::fromJSON(const TJSONValue* pJsonObj) {
    // Null is tested first because is_object is called through the pointer. Both cases raise the
    // same message, before any result is allocated.
    if (!pJsonObj || !pJsonObj->is_object())
        throw Exception("Situação da guarda da NFS-e inválida.");
    auto r = std::make_unique<TRetornoSituacaoGuardaParaNFSe>();
    r->Situacao = TEnum::SituacaoGuardaFromStr(TJSONUtil::GetStr(pJsonObj, "Situacao"));
    r->CodigoVerificacao = TJSONUtil::GetStr(pJsonObj, "CodigoVerificacao");
    r->Protocolo = TJSONUtil::GetStr(pJsonObj, "Protocolo");
    r->DataAutorizacao = TJSONUtil::GetDateTime(pJsonObj, "DataAutorizacao");
    r->NFSeNumero = TJSONUtil::GetStr(pJsonObj, "NFSeNumero");
    r->CodigoCancelamento = TJSONUtil::GetStr(pJsonObj, "CodigoCancelamento");
    r->ProtocoloDeCancelamento = TJSONUtil::GetStr(pJsonObj, "ProtocoloDeCancelamento");
    r->DataDeCancelamento = TJSONUtil::GetDateTime(pJsonObj, "DataDeCancelamento");
    return r;
}
