/*
 * Copies users, joins and splits their keys, and converts them from and to JSON. A key is the
 * branch followed directly by the user code, so the two extractors depend on the order used by
 * MontaChave. The reader takes in Senha, while the writer emits just the two names and the
 * permissions.
 */
#include "shared/domain/KVUUsuario.h"

#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUJSONDominio.h"

std::unique_ptr<TUsuario> TUsuario::Clone() const {
    auto u = std::make_unique<TUsuario>(Chave);
    u->Apelido = Apelido;
    u->Nome = Nome;
    u->Permissoes = Permissoes;
    u->Senha = Senha;
    return u;
}

std::string TUsuarioHelper::MontaChave(const std::string& pFilusu, const std::string& pCodusu) {
    return pFilusu.empty() ? std::string() : pFilusu + pCodusu;
}

std::string TUsuarioHelper::ExtraiFilusuDaChave(const std::string& pChave) {
    // Copy counts from 1, so "001VEND" gives "001"; the split holds only for branches of exactly
    // three characters.
    return Copy(pChave, 1, 3);
}

std::string TUsuarioHelper::ExtraiCodusuDaChave(const std::string& pChave) {
    return Copy(pChave, 4, 99);
}

std::unique_ptr<TUsuario> TUsuarioHelper::fromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    auto u = std::make_unique<TUsuario>(jsondominio::Chave(o));
    u->Nome = TJSONUtil::GetStr(o, "Nome");
    u->Apelido = TJSONUtil::GetStr(o, "Apelido");
    u->Permissoes = TJSONUtil::GetStr(o, "Permissoes");
    u->Senha = TJSONUtil::GetStr(o, "Senha");
    return u;
}

TJSONValue TUsuarioHelper::toJSON(const TUsuario* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["Nome"] = TJSONUtil::SetStr(pObject->Nome);
    o["Apelido"] = TJSONUtil::SetStr(pObject->Apelido);
    o["Permissoes"] = TJSONUtil::SetStr(pObject->Permissoes);
    return o;
}
