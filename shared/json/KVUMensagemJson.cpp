#include "shared/json/KVUMensagemJson.h"

#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

std::vector<TPropriedadePublicada> TMensagemJson::GetPropriedadesPublicadas() const {
    return {
        {"CodigoDeRetornoSAT", Variant(CodigoDeRetornoSAT)}, {"MensagemDeRetornoSAT", Variant(MensagemDeRetornoSAT)},
        {"CodigoDeErroSAT", Variant(CodigoDeErroSAT)},       {"MensagemDeErroSAT", Variant(MensagemDeErroSAT)},
        {"MensagemSistemaSAT", Variant(MensagemSistemaSAT)},
    };
}

void TMensagemJsonHelper::LoadJSON(TMensagemJson& pMensagemJson, const TJSONValue* pJsonObj) {
    pMensagemJson.CodigoDeRetornoSAT = TJSONUtil::GetInt(pJsonObj, "CodigoDeRetornoSAT", 0);
    pMensagemJson.MensagemDeRetornoSAT = TJSONUtil::GetStr(pJsonObj, "MensagemDeRetornoSAT");
    pMensagemJson.CodigoDeErroSAT = TJSONUtil::GetInt(pJsonObj, "CodigoDeErroSAT", 0);
    pMensagemJson.MensagemDeErroSAT = TJSONUtil::GetStr(pJsonObj, "MensagemDeErroSAT");
    pMensagemJson.MensagemSistemaSAT = TJSONUtil::GetStr(pJsonObj, "MensagemSistemaSAT");
}

std::unique_ptr<TMensagemJson> TMensagemJsonHelper::fromJSON(const TJSONValue* pJsonObj) {
    auto m = std::make_unique<TMensagemJson>();
    LoadJSON(*m, pJsonObj);
    return m;
}

void TMensagemJsonHelper::LoadJSONString(TMensagemJson& pMensagemJson, const std::string& pJsonString) {
    TJSONValue doc = TJSONUtil::Analisa(pJsonString);
    if (doc.is_discarded() || !doc.is_object())
        return;
    LoadJSON(pMensagemJson, &doc);
}

TJSONValue TMensagemJsonHelper::toJSON(const TMensagemJson& pMensagemJson) {
    return TJSONUtil::ToJSONObject(pMensagemJson);
}

std::string TMensagemJsonHelper::toJSONString(const TMensagemJson& pMensagemJson) {
    return toJSON(pMensagemJson).dump();
}
