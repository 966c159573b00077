/*
 * Gives the middleware's registration class two makers, for CNPJ and CPF look-ups, so that it can
 * create these components without knowing the ACBr helper that builds them.
 */
#include "fiscal/interface/KVUComponentesFiscora.h"

#include "fiscal/edocs/components/KVUConsultaCadastro.h"
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVURegistroConsultaCadastro.h"

void RegistraComponentesFiscora() {
    TRegistroConsultaCadastro::RegistraFabricaConsultaCNPJ(
        []() -> std::unique_ptr<TConsultaCNPJ> { return TKorvelACBrHelper::ACBrConsultaCNPJNew(); });
    TRegistroConsultaCadastro::RegistraFabricaConsultaCPF(
        []() -> std::unique_ptr<TConsultaCPF> { return TKorvelACBrHelper::ACBrConsultaCPFNew(); });
}
