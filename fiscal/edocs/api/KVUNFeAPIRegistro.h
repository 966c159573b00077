#pragma once

#include "fiscal/edocs/api/KVUNFeAPIIntf.h"
#include "shared/json/KVUJSONFwd.h"

#include <functional>
#include <memory>
#include <string>

// The process-wide invocation registry: an invokable interface found by its identity or its name, with
// the factory of the class that implements it (an instance per invocation).
class TRegistroInvocacao {
public:
    using TFabrica = std::function<std::unique_ptr<INFeAPI>()>;

    static TRegistroInvocacao& Instancia();
    void Registra(const std::string& pIdentidade, const std::string& pNome, TFabrica pFabrica);
    // By identity (braces and case as given or not) or by name; false when neither is registered.
    bool Registrada(const std::string& pInterface) const;
    // Null when the interface is not registered.
    std::unique_ptr<INFeAPI> NovaInstancia(const std::string& pInterface) const;
};

// Registers INFeAPI with TNFeAPIImpl; called when the library loads.
void RegistraNFeAPI();

// Invokes an operation of the interface by name, with the parameters as a JSON object named as the
// interface names them. Answers {"result": ...} with the out parameters beside it, or {"erro": text} for an
// unknown interface or operation and a missing or mistyped parameter; never raises.
TJSONValue InvocaNFeAPI(const std::string& pInterface, const std::string& pOperacao, const TJSONValue& pParametros);
