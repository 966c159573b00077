#include "fiscal/paf/services/KVUServicoDAVFiscora.h"

#include "platform/rtl/Exception.h"

TServicoDAVFiscora::TServicoDAVFiscora(TConexaoMiddlewareBancoDAO* In_DBMiddleware,
                                       const TIniGuardaLocal* In_CfgDBMiddleware, TConexaoLojaneBancoDAO* In_DBLojane,
                                       const TCfgBancodeDados* In_CfgDBLojane)
    : TServicoPAF(In_DBMiddleware, In_CfgDBMiddleware, In_DBLojane, In_CfgDBLojane) {}

void TServicoDAVFiscora::Gera_DAVEmitidos(const std::string&, TDateTime, TDateTime, TEnumTipoPedido, int,
                                          const std::string&) {
    // The issued-DAV report comes with the DAV reports.
    throw Exception("Operação ainda não disponível: TServicoDAVFiscora.Gera_DAVEmitidos");
}

void TServicoDAVFiscora::Gera_ImprimeDAV(const std::string&, TEnumTipoPedido, const std::string&, const std::string&) {
    // The print's data module and template come with the DAV reports.
    throw Exception("Operação ainda não disponível: TServicoDAVFiscora.Gera_ImprimeDAV");
}
