#pragma once

#include "fiscal/middleware/KVUEmailGuarda.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// Making a queued mail and its JSON form (keys ema_..., the vault row under ema_guarda; attachments
// do not travel).
class TEmailGuardaHelper {
public:
    // The mail's vault record holds only the given record's Id (0 without one). Given attachments are
    // referred to, not taken: the caller keeps them alive while the mail is used.
    static std::unique_ptr<TEmailGuarda> CriaEmail(const std::string& pCNPJ, const std::string& pDe,
                                                   const std::string& pPara, const std::string& pAssunto,
                                                   const std::string& pMensagem, const std::string& pMensagemErro,
                                                   TEnumEmailSituacao pSituacao, const TGuarda* pGuarda,
                                                   bool pExportado, bool pIsOwner, const TListaEmailAnexo* pAnexos);
    static TJSONValue toJSON(TEmailGuarda& pEmail);
    // A missing or unknown ema_situacao raises the enumeration's error.
    static std::unique_ptr<TEmailGuarda> fromJSON(const TJSONValue* pJsonObj);
    // One mail per element of the array "ListaEmail"; empty without it.
    static std::unique_ptr<TListaEmailGuarda> fromJSON2List(const TJSONValue* pJsonObj);
};
