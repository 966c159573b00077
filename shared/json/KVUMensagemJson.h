#pragma once

#include "shared/json/KVUJSONFwd.h"
#include "shared/json/KVUJSONUtil.h"

#include <memory>
#include <string>

// The return message of a CF-e SAT device.
class TMensagemJson : public IPropriedadesPublicadas {
public:
    int CodigoDeRetornoSAT = 0;
    std::string MensagemDeRetornoSAT;
    int CodigoDeErroSAT = 0;
    std::string MensagemDeErroSAT;
    std::string MensagemSistemaSAT;

    std::vector<TPropriedadePublicada> GetPropriedadesPublicadas() const override;
};

class TMensagemJsonHelper {
public:
    static void LoadJSON(TMensagemJson& pMensagemJson, const TJSONValue* pJsonObj);
    static std::unique_ptr<TMensagemJson> fromJSON(const TJSONValue* pJsonObj);
    // The text must be a JSON object; an unreadable text or one of another kind leaves the message alone.
    static void LoadJSONString(TMensagemJson& pMensagemJson, const std::string& pJsonString);
    static TJSONValue toJSON(const TMensagemJson& pMensagemJson);
    static std::string toJSONString(const TMensagemJson& pMensagemJson);
};
