#pragma once

#include "fiscal/paf/services/KVUServicoPAF.h"
#include "platform/rtl/TDateTime.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// The DAV reports of the fiscal library: the issued DAVs of a period and the print of one DAV, as text files.
class TServicoDAVFiscora : public TServicoPAF {
public:
    TServicoDAVFiscora(TConexaoMiddlewareBancoDAO* In_DBMiddleware, const TIniGuardaLocal* In_CfgDBMiddleware,
                       TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane);

    // Writes the report of the DAVs of kind pTipo issued by branch pFilial in the period into pFileName,
    // pNumeroColunas characters wide.
    void Gera_DAVEmitidos(const std::string& pFilial, TDateTime pDataInicial, TDateTime pDataFinal,
                          TEnumTipoPedido pTipo, int pNumeroColunas, const std::string& pFileName);
    // Writes the print of DAV pNumero of branch pFilial and kind pTipo into pArquivo.
    void Gera_ImprimeDAV(const std::string& pFilial, TEnumTipoPedido pTipo, const std::string& pNumero,
                         const std::string& pArquivo);
};
