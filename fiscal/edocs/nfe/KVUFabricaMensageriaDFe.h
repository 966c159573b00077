#pragma once

#include "fiscal/edocs/nfe/KVUIFabricaMensageriaDFe.h"

// The process-wide factory of the messaging routes.
class TFabricaMensageriaDFe final : public IFabricaMensageriaDFe {
public:
    // The single instance, made on the first call.
    static TFabricaMensageriaDFe& ObterInstancia();

    // The state services (the path is not used), or the external emitter writing into the path (a folder that
    // does not validate raises "Diretório para gravação inválido.").
    std::unique_ptr<TMensageriaDFe> GetMensageriaDfe(TEnumMensageriaDfe pMensageriaDfe,
                                                     const std::string& pPathSalvarMensageriaDFe) override;

private:
    TFabricaMensageriaDFe() = default;
};
