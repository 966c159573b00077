/*
 * Checks a unit of measure and converts it to and from JSON. A null pointer is a normal result in
 * both directions of use: from the check it means no error, from the reader no record.
 */
#include "shared/domain/KVUMedida.h"

#include "shared/base/KVUIdentificacoes.h"
#include "shared/domain/KVUJSONDominio.h"

std::unique_ptr<TMensagemValidacaoList> TMedida::Validar() const {
    // The comparison is exact: "KG" and "Kg" count as different, while two empty texts are equal
    // and give the error.
    if (Desmed != UniMed)
        return nullptr;
    auto lista = std::make_unique<TMensagemValidacaoList>();
    lista->AddNew(tpErro, TIdentificacoes::GetIdentificacaoMedida(UniMed, Desmed),
                  "A descrição da Unidade de Medida deve ser diferente da sigla.");
    return lista;
}

std::unique_ptr<TMedida> TMedidaHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto m = std::make_unique<TMedida>(jsondominio::Chave(o));
    // The constructor has already copied the key into the symbol; passing it as the default keeps
    // the key when "UniMed" is absent.
    m->UniMed = TJSONUtil::GetStr(o, "UniMed", m->UniMed);
    m->Desmed = TJSONUtil::GetStr(o, "Desmed");
    m->Medati = TJSONUtil::GetBool(o, "Medati");
    return m;
}

TJSONValue TMedidaHelper::toJSON(const TMedida* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["UniMed"] = TJSONUtil::SetStr(pObject->UniMed);
    o["Desmed"] = TJSONUtil::SetStr(pObject->Desmed);
    o["Medati"] = TJSONUtil::SetBool(pObject->Medati);
    return o;
}
