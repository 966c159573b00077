#pragma once

#include "platform/dfe/DFeConfiguration.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVURetorno.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TACBrNFe;
class TCfgEmpresa;
class TNFeConsulta;
class TNFeEnvEvento;
class TNFeInutilizacao;
class TNFeRetRecepcao;
class TNotaFiscal;

// The messaging of one NF-e or NFC-e: the component that holds the note, the issuing company's configuration
// and the operations each route (the state services, the external emitter) implements. An operation a route
// lacks raises "Operação não implementada: " and its name. One object serves one operation of its caller.
class TMensageriaDFe {
public:
    TMensageriaDFe();
    virtual ~TMensageriaDFe();
    TMensageriaDFe(const TMensageriaDFe&) = delete;
    TMensageriaDFe& operator=(const TMensageriaDFe&) = delete;

    // Borrowed from the middleware configuration; set by every operation that names a company.
    const TCfgEmpresa* CfgEmpresa = nullptr;

    const std::string& PathSalvar() const { return FPathSalvar; }
    // Only a folder ValidaPath accepts; otherwise "Diretório para gravação inválido.".
    void SetPathSalvar(const std::string& pPath);

    // The first note, null without notes.
    const TNotaFiscal* NFe() const;
    // A first note exists and its ide/tpEmis is not normal.
    bool NFeContingencia() const;
    TNFeConsulta& NFeConsulta();
    TNFeInutilizacao& NFeInutilizacao();
    TNFeEnvEvento& NFeEnvEvento();
    TNFeRetRecepcao& NFeRecibo();
    // The first note's XML as loaded or processed; empty without notes.
    std::string XMLNota() const;
    TACBrNFe& ACBrNFe() { return *FACBrNFe; }

    void clearNFe();
    // The public NFC-e query page of the state (IBGE code) and environment.
    std::string GetURLConsultaNFCe(int CUF, TDFeEnvironment TipoAmbiente) const;
    // The emission type at position 35 of the key; a blank key raises "Chave de Acesso não informada.".
    TEnumTipoEmissao GetTipoEmissaoFromChaveDeAcesso(const std::string& pChaveAcesso) const;

    // Loads the XML as it is and configures the component for its issuer; false when it does not load.
    virtual bool addNFe(const std::string& pXML);
    virtual bool ServicoOnLine(const std::string& pCNPJ, TEnumTipoEmissao pTipoEmissao, TEnumModeloDocumento pModeloDoc,
                               std::string& pRetornoWS, int pTimeOut);
    virtual TDateTime HoraServicoOnline(const std::string& pCNPJ);
    virtual std::string AssinarValidarNF();
    virtual std::string EnviarNF(int pLote, bool pForcaSEFAZOffline, int& pcStat);
    virtual std::string CancelarNFe(const std::string& pChave, const std::string& pCNPJ,
                                    const std::string& pJustificativa, const std::string& pProtocolo,
                                    TEnumModeloDocumento pModeloDoc, int pLote, TDateTime pData,
                                    std::string& pXMLCancelamento);
    virtual std::string CartaCorrecao(const std::string& pCNPJ, const std::string& pChNFe,
                                      TEnumModeloDocumento pModeloDoc, int pNumEvento, int pLote, TDateTime pData,
                                      const std::string& pTextoCarta, std::string& XMLCartaCorrecao, int& Status,
                                      std::string& NumeroProtocolo, TDateTime& DataRegistro);
    virtual TRetorno Inutilizar(const std::string& pCNPJ, const std::string& pJustificativa, int pCodser,
                                int pNumeroInicial, int pNumeroFinal, TEnumModeloDocumento pModeloDoc);
    virtual TRetorno ConsultaNota(const std::string& pCNPJ, TEnumModeloDocumento pModeloDoc,
                                  const std::string& pChaveAcesso, int pTimeOut);
    virtual TRetorno ConsultaReciboLote(const std::string& pCNPJ, TEnumTipoEmissao pTipoEmissao,
                                        TEnumModeloDocumento pModeloDoc, const std::string& pNumeroRecibo);
    virtual std::string GetChaveAcessoAutorizacao();
    virtual std::string GetProtocoloAutorizacao();
    virtual TDateTime GetDhRecebimentoAutorizacao();
    virtual int GetStatusRecepcao();
    virtual std::string GetMotivoRecepcao();
    virtual std::string GetReciboRecepcao();
    virtual int GetStatusRecibo();
    virtual int GetStatusConsulta();
    virtual std::string GetXMotivoConsulta();
    virtual std::string GetMsgConsulta();
    virtual std::string GetChaveAcessoConsulta();
    virtual std::string GetProtocoloConsulta();
    virtual TDateTime GetDhRecebimentoConsulta();
    virtual std::string GetProtocoloInutilizacao();
    virtual int GetStatusInutilizacao();
    virtual std::string GetMotivoInutilizacao();
    virtual TDateTime GetDhRecebimentoInutilizacao();
    virtual std::string GetXMLInutilizacao();
    virtual void TrataRetornoInutilizacao(int pCstat, const std::string& pCNPJ, const std::string& pChaveAcesso,
                                          TEnumModeloDocumento pModelo, TEnumSituacaoGuarda& pSituacaoGuarda,
                                          TEnumFlagNfe& pFlgnfe);
    virtual int GetStatusEvento();
    virtual std::string GetMotivoEvento();
    virtual std::string GetProtocoloEvento();
    virtual TDateTime GetDataRegistroEvento();
    virtual int GetStatusEventoRet();
    virtual void SetWebServiceLaboratorio(TEnumModeloDocumento pModeloDoc);

protected:
    // The company of the CNPJ ("CNPJ não encontrado!" without one), the CSRT of the UF when one is given,
    // and the component configured for both.
    void ConfiguraEmpresa(const std::string& pCNPJ, TEnumModeloDocumento pModelo, const std::string& pUF = "");
    [[noreturn]] static void NaoImplementada(const char* pOperacao);

    std::unique_ptr<TACBrNFe> FACBrNFe;

private:
    std::string FPathSalvar;
};
