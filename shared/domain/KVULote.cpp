/*
 * Normalises the branch and sequence of a lot and carries lots to and from JSON. Reading goes
 * through the setters, so text from JSON gets the same trimming and padding as a value set in
 * code, and writing emits the text already padded. The list functions apply the single-record ones
 * to each element and drop those that yield no record.
 */
#include "shared/domain/KVULote.h"

#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUJSONDominio.h"

namespace {

// A blank value stays empty: a lot without a key is not given branch "000".
std::string Preenche(const std::string& valor, int largura, char32_t caractere) {
    // Trimming comes before padding, so " 7 " at width 3 becomes "007" and not a padded text with
    // blanks inside.
    const std::string texto = Trim(valor);
    return texto.empty() ? texto : PadLeft(texto, largura, caractere);
}

} // namespace

void TLote::SetFilial(const std::string& Value) {
    FFilial = Preenche(Value, 3, U'0');
}

void TLote::SetSequen(const std::string& Value) {
    // Blanks on the left align the number to the right: "12" becomes eight blanks followed by
    // "12".
    FSequen = Preenche(Value, 10, U' ');
}

std::string TLoteHelper::MontaChave(const std::string& pFilial, const std::string& pSequen) {
    // Nothing is padded here; pass the values read from the lot if the key must match its padded
    // fields.
    return pFilial.empty() ? std::string() : pFilial + pSequen;
}

std::unique_ptr<TLote> TLoteHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    // The key comes from "Chave" alone and is not rebuilt from the branch and sequence read next.
    auto l = std::make_unique<TLote>(jsondominio::Chave(o));
    l->SetFilial(TJSONUtil::GetStr(o, "Filial"));
    l->SetSequen(TJSONUtil::GetStr(o, "Sequen"));
    l->Numero = TJSONUtil::GetStr(o, "Numero");
    l->Quantidade = TJSONUtil::GetCurr(o, "Quantidade");
    return l;
}

TJSONValue TLoteHelper::toJSON(const TLote* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["Filial"] = TJSONUtil::SetStr(pObject->Filial());
    o["Sequen"] = TJSONUtil::SetStr(pObject->Sequen());
    o["Numero"] = TJSONUtil::SetStr(pObject->Numero);
    o["Quantidade"] = TJSONUtil::SetCurr(pObject->Quantidade);
    return o;
}

std::unique_ptr<TKorvelList<TLote>> TLoteHelper::ListFromJSON(const TJSONValue* pJsonObj,
                                                              const std::string& ArrayName) {
    // A missing array gives nullptr, while an empty one gives an empty list, so callers can tell
    // the two apart.
    const TJSONValue* a = jsondominio::Array(jsondominio::Objeto(pJsonObj), ArrayName);
    if (a == nullptr)
        return nullptr;
    auto lista = std::make_unique<TKorvelList<TLote>>();
    for (const TJSONValue& e : *a)
        if (auto l = fromJSON(&e))
            lista->Add(std::move(l));
    return lista;
}

TJSONValue TLoteHelper::ListToJSON(const TKorvelList<TLote>* pObjectList) {
    if (pObjectList == nullptr)
        return TJSONValue();
    TJSONValue a = TJSONValue::array();
    for (const auto& l : *pObjectList) {
        TJSONValue j = toJSON(l.get());
        if (!j.is_null())
            a.push_back(std::move(j));
    }
    return a;
}
