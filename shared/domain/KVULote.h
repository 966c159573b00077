#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

class TLote : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    const std::string& Filial() const { return FFilial; }
    // Trimmed and left-padded with "0" to 3 characters; a blank value stays empty.
    void SetFilial(const std::string& Value);
    const std::string& Sequen() const { return FSequen; }
    // Trimmed and left-padded with blanks to 10 characters; a blank value stays empty.
    void SetSequen(const std::string& Value);
    std::string Numero;
    Currency Quantidade;

private:
    std::string FFilial;
    std::string FSequen;
};

class TLoteHelper {
public:
    static std::string MontaChave(const std::string& pFilial, const std::string& pSequen);
    static std::unique_ptr<TLote> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TLote* pObject);
    static std::unique_ptr<TKorvelList<TLote>> ListFromJSON(const TJSONValue* pJsonObj, const std::string& ArrayName);
    static TJSONValue ListToJSON(const TKorvelList<TLote>* pObjectList);
};
