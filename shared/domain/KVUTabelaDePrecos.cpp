/*
 * Joins and splits the key of a price table, and carries the table to and from JSON. The key is
 * the branch followed by the code, and the splitting methods count on a branch of exactly three
 * characters.
 */
#include "shared/domain/KVUTabelaDePrecos.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUJSONDominio.h"

std::string TTabelaDePrecosHelper::MontaChave(const std::string& pFilial, const std::string& pCodigo) {
    // Nothing is padded: "001" and "25" give "00125". An empty branch gives an empty key, whatever
    // the code.
    return pFilial.empty() ? std::string() : pFilial + pCodigo;
}

std::string TTabelaDePrecosHelper::ExtraiFilialDaChave(const std::string& pChave) {
    return Copy(pChave, 1, 3);
}

int TTabelaDePrecosHelper::ExtraiCodigoDaChave(const std::string& pChave) {
    // The count of 99 stands for the rest of the key: "00125" gives "25", then 25.
    const std::string codigo = Trim(Copy(pChave, 4, 99));
    if (codigo.empty())
        return 0;
    int valor = 0;
    if (!TryStrToInt(codigo, valor))
        throw TKorvelException("Não foi possível extrair Código da Chave da Tabela de Preço.");
    return valor;
}

std::unique_ptr<TTabelaDePrecos> TTabelaDePrecosHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    // Without a JSON object there is no table, so callers must expect null.
    if (o == nullptr)
        return nullptr;
    auto t = std::make_unique<TTabelaDePrecos>(jsondominio::Chave(o));
    t->Filial = TJSONUtil::GetStr(o, "Filial");
    t->Codigo = TJSONUtil::GetInt(o, "Codigo");
    t->Descricao = TJSONUtil::GetStr(o, "Descricao");
    return t;
}

TJSONValue TTabelaDePrecosHelper::toJSON(const TTabelaDePrecos* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["Filial"] = TJSONUtil::SetStr(pObject->Filial);
    o["Codigo"] = TJSONUtil::SetInt(pObject->Codigo);
    o["Descricao"] = TJSONUtil::SetStr(pObject->Descricao);
    return o;
}
