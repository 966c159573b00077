/*
 * Refuses blank arguments, then hands both values untrimmed to the profile service and returns its
 * answer; the service is built inside the try, so a failing constructor is also answered as
 * prefixed text.
 */
#include "fiscal/interface/KVUPerfilEstado.h"

#include "fiscal/paf/services/KVUServicoPerfilFiscora.h"
#include "platform/rtl/StrUtils.h"

std::string ConsultarPerfilEstado(const std::string& pFuncionalidade, const std::string& pEstado) {
    const std::string prefixo = "ERRO [ConsultarPerfilEstado]: ";
    if (Trim(pFuncionalidade).empty() || Trim(pEstado).empty())
        return prefixo + "parâmetros inválidos.";
    try {
        TServicoPerfilFiscora servico;
        return servico.ConsultarFuncionalidadeEstado(pFuncionalidade, pEstado);
    } catch (const std::exception& e) {
        // the profile's own message follows the prefix directly
        return prefixo + e.what();
    }
}
