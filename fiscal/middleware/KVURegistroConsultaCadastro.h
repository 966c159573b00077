#pragma once

#include "platform/rtl/Exception.h"

#include <functional>
#include <memory>

// A CNPJ look-up component, configured from the company settings by whoever makes it.
class TConsultaCNPJ {
public:
    virtual ~TConsultaCNPJ() = default;
};

// A CPF look-up component, the CNPJ one's twin.
class TConsultaCPF {
public:
    virtual ~TConsultaCPF() = default;
};

// Raised when a look-up component is asked for and nobody registered a maker of it.
KORVEL_EXCEPTION_CLASS(EComponenteIndisponivel, Exception);

// The registry of the CNPJ and CPF look-up makers. The electronic documents layer, above this one, registers the makers
// of the look-up components at start-up.
class TRegistroConsultaCadastro {
public:
    using TFabricaConsultaCNPJ = std::function<std::unique_ptr<TConsultaCNPJ>()>;
    using TFabricaConsultaCPF = std::function<std::unique_ptr<TConsultaCPF>()>;

    // A new component owned by the caller; EComponenteIndisponivel when no maker is registered.
    static std::unique_ptr<TConsultaCNPJ> ACBrConsultaCNPJNew();
    static std::unique_ptr<TConsultaCPF> ACBrConsultaCPFNew();

    // Process-wide; an empty maker takes the registered one away.
    static void RegistraFabricaConsultaCNPJ(TFabricaConsultaCNPJ pFabrica);
    static void RegistraFabricaConsultaCPF(TFabricaConsultaCPF pFabrica);
};
