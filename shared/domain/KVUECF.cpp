/*
 * Converts a fiscal printer between its object form and JSON, and builds its key from branch and
 * number. Both directions use the same entry names, so a new field must be added to both to
 * survive a round trip. The list reader passes each array element through the single-object reader
 * and keeps the array's order.
 */
#include "shared/domain/KVUECF.h"

#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUJSONDominio.h"

void TECF::SetMarca(const std::string& Value) {
    // Positions count from 1, so a 25-character value loses its last 5 and a shorter one is kept
    // whole.
    FMarca = Copy(Value, 1, 20);
}

std::string TECFHelper::MontaChave(const std::string& pFilial, const std::string& pNumero) {
    // An empty branch gives an empty key instead of a bare number. No separator is added: "001"
    // and "12" give "00112".
    return pFilial.empty() ? std::string() : pFilial + pNumero;
}

std::unique_ptr<TECF> TECFHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    // Without an object the result is null, not an empty printer, so callers must test it.
    if (o == nullptr)
        return nullptr;
    auto e = std::make_unique<TECF>(jsondominio::Chave(o));
    e->Filial = TJSONUtil::GetStr(o, "Filial");
    e->Numero = TJSONUtil::GetStr(o, "Numero");
    e->Portador = TPortadorHelper::fromJSON(TJSONUtil::GetObj(o, "Portador"));
    e->EmHomologacao = TJSONUtil::GetBool(o, "EmHomologacao");
    e->NumeroFabricacao = TJSONUtil::GetStr(o, "NumeroFabricacao");
    e->Tipo = TJSONUtil::GetStr(o, "Tipo");
    // Goes through the setter so that text from JSON is held to the same length limit.
    e->SetMarca(TJSONUtil::GetStr(o, "Marca"));
    e->Modelo = TJSONUtil::GetStr(o, "Modelo");
    e->VersaoSoftware = TJSONUtil::GetStr(o, "VersaoSoftware");
    e->DataSoftware = TJSONUtil::GetDateTime(o, "DataSoftware");
    e->CodigoModelo = TJSONUtil::GetStr(o, "CodigoModelo");
    e->CodigoFabricante = TJSONUtil::GetStr(o, "CodigoFabricante");
    e->MFAdicional = TJSONUtil::GetStr(o, "MFAdicional");
    e->ArredondaTrunca = TEnum::ECFArredondaTruncaFromStr(TJSONUtil::GetStr(o, "ArredondaTrunca"));
    return e;
}

TJSONValue TECFHelper::toJSON(const TECF* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    const TECF& e = *pObject;
    TJSONValue o = TJSONValue::object();
    o["Filial"] = TJSONUtil::SetStr(e.Filial);
    o["Numero"] = TJSONUtil::SetStr(e.Numero);
    // Plain assignment would create the entry even for a missing bearer.
    jsondominio::Poe(o, "Portador", TPortadorHelper::toJSON(e.Portador.get()));
    o["EmHomologacao"] = TJSONUtil::SetBool(e.EmHomologacao);
    o["NumeroFabricacao"] = TJSONUtil::SetStr(e.NumeroFabricacao);
    o["Tipo"] = TJSONUtil::SetStr(e.Tipo);
    o["Marca"] = TJSONUtil::SetStr(e.Marca());
    o["Modelo"] = TJSONUtil::SetStr(e.Modelo);
    o["VersaoSoftware"] = TJSONUtil::SetStr(e.VersaoSoftware);
    o["DataSoftware"] = jsondominio::Data(e.DataSoftware);
    o["CodigoModelo"] = TJSONUtil::SetStr(e.CodigoModelo);
    o["CodigoFabricante"] = TJSONUtil::SetStr(e.CodigoFabricante);
    o["MFAdicional"] = TJSONUtil::SetStr(e.MFAdicional);
    o["ArredondaTrunca"] = TJSONUtil::SetStr(TEnum::ECFArredondaTruncaToStr(e.ArredondaTrunca));
    return o;
}

std::unique_ptr<TKorvelList<TECF>> TECFHelper::ListaFromJSON(const TJSONValue* pJsonObj, const std::string& ArrayName) {
    const TJSONValue* a = jsondominio::ArrayExato(jsondominio::Objeto(pJsonObj), ArrayName);
    // Null means that no array was found under the name, while an array without elements gives an
    // empty list.
    if (a == nullptr)
        return nullptr;
    auto lista = std::make_unique<TKorvelList<TECF>>();
    // Elements that fromJSON turns into null are skipped, so the list can be shorter than the
    // array and positions may differ.
    for (const TJSONValue& e : *a)
        if (auto ecf = fromJSON(&e))
            lista->Add(std::move(ecf));
    return lista;
}
