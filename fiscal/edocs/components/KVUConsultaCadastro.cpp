/*
 * Both queries end in OperacaoNaoDisponivel, which must not return to them, because neither body
 * has a return statement for its bool result.
 */
#include "fiscal/edocs/components/KVUConsultaCadastro.h"

#include "platform/devices/NotAvailable.h"

bool TACBrConsultaCNPJ::Consulta(const std::string& /*pCNPJ*/, const std::string& /*pCaptcha*/) {
    OperacaoNaoDisponivel("TACBrConsultaCNPJ.Consulta");
}

bool TACBrConsultaCPF::Consulta(const std::string& /*pCPF*/, const std::string& /*pDataNascimento*/,
                                const std::string& /*pCaptcha*/) {
    OperacaoNaoDisponivel("TACBrConsultaCPF.Consulta");
}
