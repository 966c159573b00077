#pragma once

#include "fiscal/edocs/api/KVUNFeAPIIntf.h"
#include "shared/base/KVURetorno.h"

#include <memory>
#include <string>

class TConexaoMiddlewareBancoDAO;
class TGuarda;
class TGuardaDAO;
class TMensageriaDFe;

// Implements INFeAPI and the further operations of the NF-e services. Keeps nothing between calls: each
// operation opens its own vault connection and frees what it made. Operations in the class's order.
class TNFeAPIImpl : public INFeAPI {
public:
    std::unique_ptr<TAPIResult>
    AutenticaSEFAZ(const std::string& pCodfil, const std::string& pCnpj, const std::string& pNumecf,
                   const std::string& pCodser, int pNumNot, const std::string& pXML, const std::string& pXMLTransacao,
                   int pMensageriaDFe, const std::string& pPathSalvarMensageriaDFe, const std::string& pCanhotoNFe,
                   const std::string& pEmailPara, bool pImpressaoAutomatica, bool pPermiteNFeOffLine,
                   const std::string& pImpressora) override;
    TDateTime HoraSefazOnline(const std::string& pCNPJ) override;
    std::unique_ptr<TAPIResult> SefazOnline(const std::string& pCNPJ, int pTipoEmissao, const std::string& pModelo);
    std::unique_ptr<TAPIResult> CancelarNFeSefaz(const std::string& pCodfil, const std::string& pCNPJ,
                                                 const std::string& pCodser, const std::string& pNumecf, int pNumnot,
                                                 const std::string& pJustificativa, TDateTime pData,
                                                 std::string& pXMLCancelamento, std::string& pXMLNota,
                                                 const std::string& pEmailPara);
    std::unique_ptr<TAPIResult> CartaCorrecao(const std::string& pCodfil, const std::string& pCNPJ,
                                              const std::string& pCodser, const std::string& pNumecf, int pNumnot,
                                              const std::string& pTextoCarta, TDateTime pData);
    std::string ConsultaNF(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                           int pNumnot, int& pcStat, int pTimeOut) override;
    std::string ConsultaXMLAutenticado(const std::string& pCodfil, const std::string& pNumecf,
                                       const std::string& pCodser, int pNumnot, std::string& pXMLNota);
    // pGuarda is only read and written, never taken.
    std::unique_ptr<TAPIResult> InutilizaSEFAZ(const std::string& pCNPJ, const std::string& pJustificativa, int pCodser,
                                               int pNumeroInicial, int pNumeroFinal, const std::string& pModeloFiscal,
                                               TGuarda* pGuarda);

private:
    friend class TAutenticacao;

    static void SalvaGuardaBanco(TGuardaDAO& pGuardaDAO, TGuarda& pGuarda);
    static void SalvaGuardaRetornoBanco(TGuardaDAO& pGuardaDAO, TGuarda& pGuarda, int pcStat,
                                        const std::string& pMotivo, TDateTime pData);
    static TRetorno RegistraEmailNota(TConexaoMiddlewareBancoDAO* pConexao, const std::string& pCNPJ,
                                      const TGuarda& pGuarda, const std::string& pPara);
    static void TrocaXMLSefazAuxiliar(TGuardaDAO& pGuardaDAO, TGuarda& pGuarda);
};
