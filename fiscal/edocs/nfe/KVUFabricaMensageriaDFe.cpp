/*
 * Makes the messaging object for a chosen route and hands its ownership to the caller. One shared
 * factory serves the process, and each call for a known route builds a new object.
 */
#include "fiscal/edocs/nfe/KVUFabricaMensageriaDFe.h"

#include "fiscal/edocs/nfe/KVUMensageriaDFeDidizAzu.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFeSefaz.h"

TFabricaMensageriaDFe& TFabricaMensageriaDFe::ObterInstancia() {
    static TFabricaMensageriaDFe instancia;
    return instancia;
}

std::unique_ptr<TMensageriaDFe> TFabricaMensageriaDFe::GetMensageriaDfe(TEnumMensageriaDfe pMensageriaDfe,
                                                                        const std::string& pPathSalvarMensageriaDFe) {
    switch (pMensageriaDfe) {
    case TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware:
        return std::make_unique<TMensageriaDFeSefaz>();
    case TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu: {
        auto m = std::make_unique<TMensageriaDFeDidizAzu>();
        m->SetPathSalvar(pPathSalvarMensageriaDFe);
        return m;
    }
    }
    // Reached only by a value outside the cases above; the caller then gets null.
    return nullptr;
}
