#pragma once

#include "shared/tax/KVUCalculoImpostosClass.h"
#include "shared/tax/KVUImpostosConfiguracoes.h"
#include "shared/tax/KVUImpostosDocumento.h"
#include "shared/tax/KVUImpostosRevisao.h"

#include <memory>

// Entry of the tax engine: owns the settings, the document tree and the calculator of the last run.
class TImpostos {
public:
    explicit TImpostos(TRevisaoImpostos pRevisao = TRevisaoImpostos::Atual);
    virtual ~TImpostos();
    TImpostos(const TImpostos&) = delete;
    TImpostos& operator=(const TImpostos&) = delete;

    std::unique_ptr<TImpostosConfiguracoes> Configuracoes;
    std::unique_ptr<TImpostosDocumento> Documento;
    bool ImpostosCalculados() const { return FImpostosCalculados; }
    TRevisaoImpostos Revisao() const { return FRevisao; }
    TCalculoImpostosClass* Calculadora() const { return FCalculadora.get(); }

    // Raises one exception listing every message the checks registered.
    void CalculaImpostos();

private:
    std::unique_ptr<TCalculoImpostosClass> NovaCalculadora();

    TRevisaoImpostos FRevisao;
    bool FImpostosCalculados = false;
    std::unique_ptr<TCalculoImpostosClass> FCalculadora;
};

namespace vendalo {

// The sales program's engine: the older revision of the rules.
class TImpostos : public ::TImpostos {
public:
    TImpostos() : ::TImpostos(TRevisaoImpostos::Vendalo) {}
};

} // namespace vendalo
