/*
 * Checks a package's conversion factor and converts the package to and from JSON. Reading does not
 * validate: fromJSON accepts a zero or negative factor, and the caller must run Validar to learn
 * of it.
 */
#include "shared/domain/KVUEmbalagem.h"

#include "shared/base/KVUIdentificacoes.h"
#include "shared/domain/KVUJSONDominio.h"

std::unique_ptr<TMensagemValidacaoList> TEmbalagem::Validar() const {
    auto lista = std::make_unique<TMensagemValidacaoList>();
    // The negated test also catches NaN, which FatconEmb <= 0 would let through. A package without
    // a unit is identified with an empty string.
    if (!(FatconEmb > 0))
        lista->AddNew(tpErro, TIdentificacoes::GetIdentificacaoEmbalagem(Medida ? Medida->UniMed : std::string()),
                      "Fator de Conversão deve ser maior que zero.");
    return lista;
}

std::unique_ptr<TEmbalagem> TEmbalagemHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto e = std::make_unique<TEmbalagem>(jsondominio::Chave(o));
    e->FatconEmb = TJSONUtil::GetCurr(o, "FatconEmb").ToDouble();
    e->Medida = TMedidaHelper::fromJSON(TJSONUtil::GetObj(o, "Medida"));
    return e;
}

TJSONValue TEmbalagemHelper::toJSON(const TEmbalagem* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["FatconEmb"] = TJSONUtil::SetCurr(Currency(pObject->FatconEmb));
    jsondominio::Poe(o, "Medida", TMedidaHelper::toJSON(pObject->Medida.get()));
    return o;
}
