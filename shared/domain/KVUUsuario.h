#pragma once

#include "shared/domain/KVUFilialCodigo.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

class TUsuario : public TFilialCodigo {
public:
    using TFilialCodigo::TFilialCodigo;

    std::string Nome;
    std::string Apelido;
    std::string Permissoes;
    // The stored form of the user table, as the caller holds it; never written to JSON.
    std::string Senha;

    std::unique_ptr<TUsuario> Clone() const;
};

class TUsuarioHelper {
public:
    static std::string MontaChave(const std::string& pFilusu, const std::string& pCodusu);
    static std::string ExtraiFilusuDaChave(const std::string& pChave);
    static std::string ExtraiCodusuDaChave(const std::string& pChave);
    static std::unique_ptr<TUsuario> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TUsuario* pObject);
};
