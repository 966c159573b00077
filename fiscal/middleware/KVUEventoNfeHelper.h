#pragma once

#include "fiscal/middleware/KVUEventoNfe.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// Making an NF-e event and its JSON form (keys eve_..., the vault row under eve_guarda).
class TEventoNfeHelper {
public:
    // The event takes the vault record given.
    static std::unique_ptr<TEventoNfe> CriaEventoNfe(int pId, int pIdReplicacao, int pCStat, const std::string& pMotivo,
                                                     const std::string& pCorrecao, int pContagem,
                                                     const std::string& pXMLEvento, std::unique_ptr<TGuarda> pGuarda,
                                                     bool pExportado, bool pIsOwner);
    static TJSONValue toJSON(TEventoNfe& pEvento);
    static std::unique_ptr<TEventoNfe> fromJSON(const TJSONValue* pJsonObj);
    // One event per element of the array "ListaEventoNfe"; empty without it.
    static std::unique_ptr<TListaEventoNfe> fromJSON2List(const TJSONValue* pJsonObj);
};
