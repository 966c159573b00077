#pragma once

// Shared steps of the records' JSON converters; included by their .cpp files only.

#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

#include <string>

namespace jsondominio {

// A JSON null, or no object, is no record.
inline const TJSONValue* Objeto(const TJSONValue* p) {
    return (p == nullptr || p->is_null()) ? nullptr : p;
}

// A member whose value would be null is left out.
inline void Poe(TJSONValue& o, const char* chave, TJSONValue valor) {
    if (!valor.is_null())
        o[chave] = std::move(valor);
}

// The array under exactly this key (the JSON object's own look-up), or nullptr.
inline const TJSONValue* ArrayExato(const TJSONValue* o, const std::string& chave) {
    if (o == nullptr || !o->is_object())
        return nullptr;
    auto it = o->find(chave);
    return (it != o->end() && it->is_array()) ? &*it : nullptr;
}

// The array under the key in the three spellings of TJSONUtil, or nullptr.
inline const TJSONValue* Array(const TJSONValue* o, const std::string& chave) {
    const TJSONValue* v = TJSONUtil::GetValue(o, chave);
    if (v != nullptr && v->is_array())
        return v;
    return nullptr;
}

inline std::string Chave(const TJSONValue* o) {
    return TJSONUtil::GetStr(o, "Chave");
}

inline TJSONValue Data(TDateTime d) {
    return TJSONUtil::SetDateTime(d, FormatoDataHoraJSON, false);
}

} // namespace jsondominio
