#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TMensageriaDFe;

// Creates the messaging object of a route.
class IFabricaMensageriaDFe {
public:
    virtual ~IFabricaMensageriaDFe() = default;
    // A new object owned by the caller; null for a route the factory does not handle.
    virtual std::unique_ptr<TMensageriaDFe> GetMensageriaDfe(TEnumMensageriaDfe pMensageriaDfe,
                                                             const std::string& pPathSalvarMensageriaDFe) = 0;
};
