#pragma once

#include "fiscal/middleware/KVUInutilizacao.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// The JSON forms of a voided range and its reading from the tax authority's answer.
class TInutilizacaoHelper {
public:
    // Keys inu_..., the vault row under inu_guarda.
    static TJSONValue toJSON(TInutilizacao& pInutilizacao);
    static std::unique_ptr<TInutilizacao> fromJSON(const TJSONValue* pJsonObj);
    // One range per element of the array "ListaInutilizacao"; empty without it.
    static std::unique_ptr<TListaInutilizacao> fromJSON2List(const TJSONValue* pJsonObj);
    // The form in which the middleware's voiding service answers; JSON null for no range. Its
    // "AmbienteSEFAZ" is the environment's position (0 production, 1 homologation), not its code.
    static TJSONValue toJSONRetorno(const TInutilizacao* pInutilizacao);
    // Nil for no object; any other "AmbienteSEFAZ" than 0 or 1 raises.
    static std::unique_ptr<TInutilizacao> fromJSONRetorno(const TJSONValue* pJsonObj);
    // Nil when the text is not the authority's answer to a voiding request.
    static std::unique_ptr<TInutilizacao> fromXML(const std::string& pXML);
};
