#pragma once

#include "fiscal/middleware/KVUFiscoGuarda.h"
#include "platform/rtl/TDateTime.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// Stored reduction Z files: made with their key, and their JSON forms (keys fisred_...).
class TFiscoReducaoZGuardaHelper {
public:
    static std::unique_ptr<TFiscoReducaoZGuarda> CriaFiscoReducaoZGuarda(const std::string& pFilial,
                                                                         const std::string& pNumeroECF,
                                                                         int pContadorReducaoZ,
                                                                         int pContadorReinicioOperacao);
    // JSON null for a missing record.
    static TJSONValue toJSON(const TFiscoReducaoZGuarda* pFisco);
    static TJSONValue toJSONChave(const TFiscoReducaoZGuarda* pFisco);
    // Nothing for a missing object; without "recibo" the record has no receipt.
    static std::unique_ptr<TFiscoReducaoZGuarda> fromJSON(const TJSONValue* pJsonObj);
};

// Stored stock files, likewise (keys fisest_...).
class TFiscoEstoqueGuardaHelper {
public:
    static std::unique_ptr<TFiscoEstoqueGuarda> CriaFiscoEstoqueGuarda(const std::string& pFilial,
                                                                       TDateTime pDataEstoque);
    static TJSONValue toJSON(const TFiscoEstoqueGuarda* pFisco);
    static TJSONValue toJSONChave(const TFiscoEstoqueGuarda* pFisco);
    static std::unique_ptr<TFiscoEstoqueGuarda> fromJSON(const TJSONValue* pJsonObj);
};
