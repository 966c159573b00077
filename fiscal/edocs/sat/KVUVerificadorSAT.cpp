/*
 * Asks configured SAT devices for their operational status, through a controller created for each
 * query and dropped after it. One method searches the list for any usable device, the other
 * addresses a single serial number. Both log an exception and rethrow it, so callers still have to
 * handle it.
 */
#include "fiscal/edocs/sat/KVUVerificadorSAT.h"

#include "fiscal/edocs/sat/KVUControladorSAT.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"

bool TVerificadorSAT::ConsultaSATAtivo() {
    try {
        if (ListaCfgSAT == nullptr)
            return false;
        for (const auto& sat : *ListaCfgSAT) {
            if (!sat || !sat->Ativo)
                continue;
            TControladorSAT controlador(sat.get(), std::string());
            // A query that raises ends the search and reaches the caller; it does not count as a
            // blocked device.
            if (controlador.ConsultaStatusOperacional()->SATDesbloqueado)
                return true;
        }
        return false;
    } catch (const std::exception& e) {
        GravaLog(std::string("Erro em ConsultaSATAtivo: ") + e.what(), true);
        throw;
    }
}

std::unique_ptr<TRetornoConsultaStatusOperacional> TVerificadorSAT::ConsultaStatusOperacionalSAT(int pNumeroSerie) {
    try {
        const std::string serie = "SAT \"" + std::to_string(pNumeroSerie) + "\" ";
        if (ListaCfgSAT != nullptr)
            for (const auto& sat : *ListaCfgSAT) {
                if (!sat || sat->NumeroSerie != pNumeroSerie)
                    continue;
                // The first entry with the serial decides, so an inactive one raises without
                // looking further down the list.
                if (!sat->Ativo)
                    throw Exception(serie + "está desativado.");
                TControladorSAT controlador(sat.get(), std::string());
                return controlador.ConsultaStatusOperacional();
            }
        throw Exception(serie + "não cadastrado.");
    } catch (const std::exception& e) {
        GravaLog(std::string("Erro em ConsultaStatusOperacionalSAT: ") + e.what(), true);
        throw;
    }
}
