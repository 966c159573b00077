#pragma once

#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"

struct TInfEventoNFe;

// The route of the state authorisation services (SEFAZ) through the component's web services. Every
// operation that names a company configures the component for it first; the answers are the texts and
// TRetorno values the NF-e service operations interpret.
class TMensageriaDFeSefaz final : public TMensageriaDFe {
public:
    bool ServicoOnLine(const std::string& pCNPJ, TEnumTipoEmissao pTipoEmissao, TEnumModeloDocumento pModeloDoc,
                       std::string& pRetornoWS, int pTimeOut) override;
    TDateTime HoraServicoOnline(const std::string& pCNPJ) override;
    std::string AssinarValidarNF() override;
    std::string EnviarNF(int pLote, bool pForcaSEFAZOffline, int& pcStat) override;
    std::string CancelarNFe(const std::string& pChave, const std::string& pCNPJ, const std::string& pJustificativa,
                            const std::string& pProtocolo, TEnumModeloDocumento pModeloDoc, int pLote, TDateTime pData,
                            std::string& pXMLCancelamento) override;
    std::string CartaCorrecao(const std::string& pCNPJ, const std::string& pChNFe, TEnumModeloDocumento pModeloDoc,
                              int pNumEvento, int pLote, TDateTime pData, const std::string& pTextoCarta,
                              std::string& XMLCartaCorrecao, int& Status, std::string& NumeroProtocolo,
                              TDateTime& DataRegistro) override;
    TRetorno Inutilizar(const std::string& pCNPJ, const std::string& pJustificativa, int pCodser, int pNumeroInicial,
                        int pNumeroFinal, TEnumModeloDocumento pModeloDoc) override;
    TRetorno ConsultaNota(const std::string& pCNPJ, TEnumModeloDocumento pModeloDoc, const std::string& pChaveAcesso,
                          int pTimeOut) override;
    TRetorno ConsultaReciboLote(const std::string& pCNPJ, TEnumTipoEmissao pTipoEmissao,
                                TEnumModeloDocumento pModeloDoc, const std::string& pNumeroRecibo) override;
    std::string GetChaveAcessoAutorizacao() override;
    std::string GetProtocoloAutorizacao() override;
    TDateTime GetDhRecebimentoAutorizacao() override;
    int GetStatusRecepcao() override;
    std::string GetMotivoRecepcao() override;
    std::string GetReciboRecepcao() override;
    int GetStatusRecibo() override;
    int GetStatusConsulta() override;
    std::string GetXMotivoConsulta() override;
    std::string GetMsgConsulta() override;
    std::string GetChaveAcessoConsulta() override;
    std::string GetProtocoloConsulta() override;
    TDateTime GetDhRecebimentoConsulta() override;
    std::string GetProtocoloInutilizacao() override;
    int GetStatusInutilizacao() override;
    std::string GetMotivoInutilizacao() override;
    TDateTime GetDhRecebimentoInutilizacao() override;
    std::string GetXMLInutilizacao() override;
    void TrataRetornoInutilizacao(int pCstat, const std::string& pCNPJ, const std::string& pChaveAcesso,
                                  TEnumModeloDocumento pModelo, TEnumSituacaoGuarda& pSituacaoGuarda,
                                  TEnumFlagNfe& pFlgnfe) override;
    int GetStatusEvento() override;
    std::string GetMotivoEvento() override;
    std::string GetProtocoloEvento() override;
    TDateTime GetDataRegistroEvento() override;
    int GetStatusEventoRet() override;
    void SetWebServiceLaboratorio(TEnumModeloDocumento pModeloDoc) override;

    // The local clock.
    static TDateTime HoraAtual();
    // [DFe] CNPJEmpresaTeste of fiscora.ini: the company whose notes go to the test services; empty by default,
    // so that it matches no issuer.
    static std::string CNPJEmpresaTeste();

private:
    // The CA file of the state services ([DFe] CAFile, required) onto the component.
    void ConfiguraTransporte();
    bool EmpresaTeste(const std::string& pCNPJ) const;
    std::string Envia(int pLote, int& pcStat);
    // The event alone in its batch, sent to the state's service (the test company's to the laboratory); the state's
    // status of it.
    int EnviaEvento(const TInfEventoNFe& pEvento, const std::string& pCNPJ, TEnumModeloDocumento pModeloDoc, int pLote);
    int CStatEnvio();

    bool FWebServicesSincrono = true;
};
