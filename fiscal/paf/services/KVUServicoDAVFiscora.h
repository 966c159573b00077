#pragma once

#include "fiscal/paf/services/KVUServicoPAF.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// The DAV reports of the fiscal library: the print of one DAV as a text file.
class TServicoDAVFiscora : public TServicoPAF {
public:
    TServicoDAVFiscora(TConexaoMiddlewareBancoDAO* In_DBMiddleware, const TIniGuardaLocal* In_CfgDBMiddleware,
                       TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane);

    // Writes the print of DAV pNumero of branch pFilial and kind pTipo into pArquivo.
    void Gera_ImprimeDAV(const std::string& pFilial, TEnumTipoPedido pTipo, const std::string& pNumero,
                         const std::string& pArquivo);
};
