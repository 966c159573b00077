#pragma once

#include "fiscal/paf/services/KVUServicoPAF.h"
#include "platform/rtl/TDateTime.h"

#include <string>

class TACBrPAF;

// The identified-sales file (registers Z1 to Z4) of one establishment and period.
class TServicoBlocoZ : public TServicoPAF {
public:
    // No middleware; the back-office connection is borrowed, or opened from the configuration and owned.
    TServicoBlocoZ(TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane);
    // The four connection arguments of the base, so that the exports can create it like the other services.
    TServicoBlocoZ(TConexaoMiddlewareBancoDAO* In_DBMiddleware, const TIniGuardaLocal* In_CfgDBMiddleware,
                   TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane);

    // Writes the file with a writer of its own; every failure raises "ERRO ao gerar Arquivo do Bloco Z:",
    // CR LF and the cause, and nothing is written.
    void Gera_BlocoZ(const std::string& pDesenvCnpj, const std::string& pDesenvIE, const std::string& pDesenvIM,
                     const std::string& pDesenvNome, const std::string& pDesenvUF, const std::string& pFiscoraNome,
                     const std::string& pFiscoraVersao, const std::string& pFiscoraLaudo, const std::string& pFilial,
                     TDateTime pDatIni, TDateTime pDatFim, const std::string& pCNPJ_CPF,
                     const std::string& pNomeArquivo);

private:
    void CarregaEstabelecimento(TACBrPAF& pPAF, const std::string& pFilial);
    void CarregaVendas(TACBrPAF& pPAF, const std::string& pFilial, TDateTime pDatIni, TDateTime pDatFim,
                       const std::string& pCNPJ_CPF);
};
