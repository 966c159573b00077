#pragma once

#include "fiscal/edocs/api/KVUNFeAPIIntf.h"
#include "fiscal/edocs/sat/KVURetornoSAT.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVURetorno.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TConexaoMiddlewareBancoDAO;
class TCfgEmpresa;
class TCfgImpressaoNFe;
class TEmailGuarda;
class TEventoNfe;
class TGuarda;
class TGuardaDAO;
class TUtilDAO;
class TInutilizacao;
class TMensageriaDFe;

// Implements INFeAPI and the further operations of the NF-e services. Keeps nothing between calls: each
// operation opens its own vault connection and frees what it made. Operations in the class's order.
class TNFeAPIImpl : public INFeAPI {
public:
    std::unique_ptr<TAPIResult> AutenticaSEFAZ(const std::string& pCodfil, const std::string& pCnpj,
                                               const std::string& pNumecf, const std::string& pCodser, int pNumNot,
                                               const std::string& pXML, const std::string& pXMLTransacao,
                                               int pMensageriaDFe, const std::string& pPathSalvarMensageriaDFe,
                                               const std::string& pCanhotoNFe, const std::string& pEmailPara,
                                               bool pImpressaoAutomatica, bool pPermiteNFeOffLine,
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
    // Sends the pending vault records again and brings each to its final state; answers the last text set.
    std::string ProcessaXMLs();
    // NF-e of services: every pending RPS of the issuer to the city, then the result of every batch sent.
    std::unique_ptr<TAPIResult> EnviaRPSsParaPrefeitura(const std::string& pCNPJ);
    std::unique_ptr<TAPIResult> ConsultaRPSsNaPrefeitura(const std::string& pCNPJ);
    // Settings of an active issuing company; a missing or deactivated one raises TKorvelException.
    std::string getToken(const std::string& pCNPJ);
    std::string getTokenID(const std::string& pCNPJ);
    bool getHomologacao(const std::string& pCNPJ);
    std::string getSenhaCertificado(const std::string& pCNPJ);
    std::string getPathCertificado(const std::string& pCNPJ);
    std::string getUFEmissor(const std::string& pCNPJ);
    // Owned by the configuration: never freed by the caller.
    TCfgImpressaoNFe* getCfgImpressaoNFe(const std::string& pCNPJ);
    // CF-e SAT: a failure is the answer "**ABORTE** " + its text with every other field cleared.
    TRetornoAutenticaSAT AutenticaCFeSAT(const std::string& pCodfil, const std::string& pNumecf,
                                         const std::string& pCodser, int pNumnot, const std::string& pXMLTransacao,
                                         const std::string& pEmailPara) override;
    TRetornoCancelaSAT CancelarCFeSAT(const std::string& pCodfil, const std::string& pNumecf,
                                      const std::string& pCodser, int pNumnot) override;
    // The sale of an ERP request text, split into lines at pQuebraLinha: "OK" when its XML is valid, else why.
    // Touches neither the vault nor the log.
    std::string ValidaArqNF(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                            int pNumnot, const std::string& pConteudoERP, const std::string& pQuebraLinha) override;
    // The sale of an ERP request text registered in the vault and authorised; answers the authorised or the
    // contingency XML, or the error's text.
    std::string AutenticaArqNF(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                               int pNumnot, const std::string& pConteudoERP, const std::string& pQuebraLinha,
                               const std::string& pEmailPara, const std::string& pImpressora) override;
    std::unique_ptr<TAPIResult> AutenticaErpNFeSefaz(const std::string& pCodfil, const std::string& pNumecf,
                                                     const std::string& pCodser, int pNumnot,
                                                     const std::string& pConteudoERP, const std::string& pQuebraLinha,
                                                     const std::string& pEmailPara, const std::string& pImpressora);
    std::string ConsultaNF(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                           int pNumnot, int& pcStat, int pTimeOut) override;
    // CF-e SAT of an ERP request text split into lines at pQuebraLinha; the text is the row's transaction text.
    // A text that cannot be converted is the SAT failure answer.
    TRetornoAutenticaSAT AutenticaCfeSATArqNF(const std::string& pCodfil, const std::string& pNumecf,
                                              const std::string& pCodser, int pNumnot, const std::string& pConteudoERP,
                                              const std::string& pQuebraLinha, const std::string& pEmailPara) override;
    std::string ConsultaXMLAutenticado(const std::string& pCodfil, const std::string& pNumecf,
                                       const std::string& pCodser, int pNumnot, std::string& pXMLNota);
    // Unguarded: an unloaded configuration or a device failure raises.
    bool SATAtivo() override;
    // pGuarda is only read and written, never taken.
    std::unique_ptr<TAPIResult> InutilizaSEFAZ(const std::string& pCNPJ, const std::string& pJustificativa, int pCodser,
                                               int pNumeroInicial, int pNumeroFinal, const std::string& pModeloFiscal,
                                               TGuarda* pGuarda);
    // "" on success.
    std::string EnviaReplicacao(TEnumTabelaReplicacao pTabela);
    // Each list may be null; they stay the caller's.
    std::unique_ptr<TAPIResult> ReplicaDadosGuarda(TKorvelList<TGuarda>* pListaGuarda,
                                                   TKorvelList<TInutilizacao>* pListaInut,
                                                   TKorvelList<TEmailGuarda>* pListaEmail,
                                                   TKorvelList<TEventoNfe>* pListaEvento);
    std::unique_ptr<TAPIResult> GetProximaNota(const std::string& pCodfil, const std::string& pCodser, int pQtdNotas);
    std::unique_ptr<TAPIResult> GetUltimaNota(const std::string& pCodfil, const std::string& pCodser);
    std::unique_ptr<TAPIResult> SetProximaNota(const std::string& pCodfil, const std::string& pCodser, int pProxima);
    std::unique_ptr<TAPIResult> ZerarNumeroNota(const std::string& pCodfil);
    // "" on success.
    std::string ProcessaEnvioEmails();
    std::unique_ptr<TAPIResult> EnviaEmailGuarda(const std::string& pCnpj, const std::string& pCodfil,
                                                 const std::string& pNumecf, const std::string& pCodser, int pNumnot,
                                                 const std::string& pPara);
    std::unique_ptr<TAPIResult> ImprimeDANFE(const std::string& pCnpj, const std::string& pCodfil,
                                             const std::string& pNumecf, const std::string& pCodser, int pNumnot,
                                             const std::string& pImpressora);
    std::unique_ptr<TAPIResult> ImprimeDANFEPeloXML(const std::string& pXMLSefaz, const std::string& pTextoCanhoto,
                                                    const std::string& pImpressora);
    std::unique_ptr<TAPIResult> GeraPDFPeloXML(const std::string& pXMLSefaz, const std::string& pTextoCanhoto);
    std::unique_ptr<TAPIResult> ImprimeEventoNFe(const std::string& pCnpj, const std::string& pCodfil,
                                                 const std::string& pNumecf, const std::string& pCodser, int pNumnot,
                                                 const std::string& pProtocolo, const std::string& pImpressora);
    // Failures are only logged.
    void ImprimeNFesPendentes(const std::string& pCnpj);
    std::unique_ptr<TAPIResult> AutenticaNFSeAssinc(const std::string& pCnpj, const std::string& pCodfil,
                                                    const std::string& pNumecf, const std::string& pCodser, int pNumnot,
                                                    const std::string& pXML, const std::string& pMsgErro);
    std::unique_ptr<TAPIResult> CancelaNFSePeloRPS(const std::string& pCnpj, const std::string& pCodfil,
                                                   const std::string& pNumecf, const std::string& pCodser, int pNumnot,
                                                   const std::string& pMotivoCanc);
    std::unique_ptr<TAPIResult> SituacaoGuarda(const std::string& pCodfil, const std::string& pNumecf,
                                               const std::string& pCodser, int pNumnot);
    // Conteudo.Livre holds the row's NF-e of services state as JSON; the connection is opened unguarded.
    std::unique_ptr<TAPIResult> SituacaoGuardaParaNFSe(const std::string& pCodfil, const std::string& pNumecf,
                                                       const std::string& pCodser, int pNumnot);
    // Conteudo.Livre holds the row as JSON.
    std::unique_ptr<TAPIResult> GetGuarda(const std::string& pCodfil, const std::string& pNumecf,
                                          const std::string& pCodser, int pNumnot);
    // Conteudo.Livre holds the device's status as JSON.
    std::unique_ptr<TAPIResult> ConsultaStatusOperacionalSAT(int pNumeroSerie) override;

private:
    friend class TAutenticacao;
    friend class TReenvio;

    static void SalvaGuardaBanco(TGuardaDAO& pGuardaDAO, TGuarda& pGuarda);
    static void SalvaGuardaRetornoBanco(TGuardaDAO& pGuardaDAO, TGuarda& pGuarda, int pcStat,
                                        const std::string& pMotivo, TDateTime pData);
    static TRetorno RegistraEmailNota(TConexaoMiddlewareBancoDAO* pConexao, const std::string& pCNPJ,
                                      const TGuarda& pGuarda, const std::string& pPara);
    static void TrocaXMLSefazAuxiliar(TGuardaDAO& pGuardaDAO, TGuarda& pGuarda);

    // A note issued again under another key after a send whose outcome is unknown: the earlier key is kept as
    // in doubt, to be queried once the normal service answers (nothing when the key did not change).
    static void AnotaChaveDuvida(TGuarda& pGuarda, const std::string& pXMLAnterior, const std::string& pXMLNovo);
    // Queries the record's key in doubt; when the state holds it authorised it is cancelled, since the customer
    // holds the other note. True when the record was written.
    static bool ResolveChaveDuvida(TGuardaDAO& pGuardaDAO, TUtilDAO& pUtilDAO, TGuarda& pGuarda);
    // Every own record (of the branch and series, when given) with a key in doubt; the message of the last
    // refused cancellation, "" when none.
    static std::string ResolveChavesDuvida(TGuardaDAO& pGuardaDAO, TUtilDAO& pUtilDAO, const std::string& pCodfil = {},
                                           const std::string& pCodser = {});
};
