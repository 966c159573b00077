#pragma once

#include "fiscal/paf/services/KVUServicoPAF.h"
#include "platform/rtl/TStringList.h"
#include "shared/paf/KVUPerfilFiscora.h"

#include <memory>
#include <string>

// The PAF-ECF profile of a state and the answer of a functionality, for the checkout; touches no database.
class TServicoPerfilFiscora : public TServicoPAF {
public:
    // Connections are ignored: the service opens none.
    TServicoPerfilFiscora(TConexaoMiddlewareBancoDAO* In_DBMiddleware = nullptr,
                          const TIniGuardaLocal* In_CfgDBMiddleware = nullptr,
                          TConexaoLojaneBancoDAO* In_DBLojane = nullptr,
                          const TCfgBancodeDados* In_CfgDBLojane = nullptr);

    const TPerfilFiscora& PerfilFiscora() const noexcept { return *FPerfilFiscora; }

    // "", "T", "V" or "W"; a blank state raises "parâmetros inválidos.".
    std::string ConsultaPerfilEstado(const std::string& pEstado);
    // "T" or "F".
    std::string ConsultarFuncionalidadeEstado(const std::string& pFuncionalidade, const std::string& pEstado);
    // The functionality-by-state table as wiki text; the caller owns the list.
    std::unique_ptr<TStringList> GeraTabelaPerfilUFWiki();

private:
    std::unique_ptr<TPerfilFiscora> FPerfilFiscora;
};
