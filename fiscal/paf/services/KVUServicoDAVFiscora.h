#pragma once

#include "fiscal/paf/services/KVUServicoPAF.h"
#include "platform/rtl/TDateTime.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// The DAV reports of the fiscal library: the issued-DAV list sized for a receipt printer and the print of one
// DAV, both as text files.
class TServicoDAVFiscora : public TServicoPAF {
public:
    TServicoDAVFiscora(TConexaoMiddlewareBancoDAO* In_DBMiddleware, const TIniGuardaLocal* In_CfgDBMiddleware,
                       TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane);

    // Writes the DAVs of branch pFilial stamped from the start of pDataInicial's day to the end of pDataFinal's,
    // of kind pTipo, in lines of pNumeroColunas characters, into pFileName.
    void Gera_DAVEmitidos(const std::string& pFilial, TDateTime pDataInicial, TDateTime pDataFinal,
                          TEnumTipoPedido pTipo, int pNumeroColunas, const std::string& pFileName);

    // Writes the print of DAV pNumeroPedido of branch pFilial and kind pTipo into pFileName.
    void Gera_ImprimeDAV(const std::string& pFilial, TEnumTipoPedido pTipo, const std::string& pNumeroPedido,
                         const std::string& pFileName);
};
