#pragma once

#include "fiscal/middleware/KVUFiscoEstoqueDAO.h"
#include "fiscal/middleware/KVUFiscoReducaoZDAO.h"
#include "fiscal/middleware/KVUReciboBlocoX.h"
#include "fiscal/paf/services/KVUServicoPAF.h"
#include "platform/rtl/TDateTime.h"

#include <functional>
#include <memory>
#include <string>

class TACBrBlocoX;
class TACBrBlocoX_Produto;
class TACBrBlocoX_Servico;
class TCfgEmpresa;
class TProdutoServicoBlocoX;

// The receipts a transmission returns. It also keeps the stored records the receipts point to, so that
// those references stay valid as long as the receipts.
class TListaReciboTransmissaoBlocoX : public TListaReciboBlocoX {
public:
    std::unique_ptr<TListaFiscoReducaoZGuarda> FiscosReducaoZ;
    std::unique_ptr<TListaFiscoEstoqueGuarda> FiscosEstoque;
};

// The Bloco X documents of a reduction Z and of the month-end stock, written from the back-office data,
// and the checks that tell whether a document may be generated now (against the middleware store).
class TServicoBlocoX : public TServicoPAF {
public:
    using TServicoPAF::TServicoPAF;

    // The developer's and the PAF-ECF's texts go to the component; the state and municipal registrations
    // appear in no document. Any failure: "ERRO ao gerar XML da Redução Z:" CR LF and the cause.
    void GeracaoFiscoReducaoZ(const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                              const std::string& pDesenvIM, const std::string& pDesenvNome,
                              const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                              const std::string& pFiscoraCredenciamento, const std::string& pFilial,
                              const std::string& pNumEcf, int pNumCRZ, int pNumCRO, const std::string& pFileName,
                              bool bAssinar);
    // pDatEst must be a month's last day. Any failure: "ERRO ao gerar XML de Estoque:" CR LF and the cause.
    void GeracaoFiscoEstoque(const std::string& pDesenvCnpj, const std::string& pDesenvIE, const std::string& pDesenvIM,
                             const std::string& pDesenvNome, const std::string& pFiscoraNome,
                             const std::string& pFiscoraVersao, const std::string& pFiscoraCredenciamento,
                             const std::string& pFilial, TDateTime pDatEst, const std::string& pFileName,
                             bool bAssinar);

    // False when the reduction is stored already, or it would leave a gap in the CRZ or go back in the CRO
    // against the last stored one; else true with the number of stored reductions of the ECF waiting for
    // transmission (-1 when false). A failure is logged and raised again.
    bool PermiteGeracaoFiscoReducaoZ(const std::string& pFilial, const std::string& pNumECF, int pNumCRZ, int pNumCRO,
                                     int& pNumPendencias);
    // False when the stock of the date is stored already or the date is not after the last stored one;
    // else true with the number of stock documents waiting (-1 when false). A failure is logged and raised.
    bool PermiteGeracaoFiscoEstoque(const std::string& pFilial, TDateTime pDataEstoque, int& pNumPendencias);

    // Stores a signed document after its checks and the sequence rule; every refusal raises and stores
    // nothing. Failures are logged and raised again.
    void InclusaoFiscoReducaoZ(const std::string& pFilial, const std::string& pNumECF, int pNumCRZ, int pNumCRO,
                               TDateTime pDTMovRZ, const std::string& pXML);
    void InclusaoFiscoEstoque(const std::string& pFilial, TDateTime pDataEstoque, const std::string& pXML);

    // Sends the pending documents and asks for the processing of the sent ones (at most once per call, and
    // only 600 seconds after their sending), one transaction per record when the service owns the store's
    // connection. The first failing record keeps its error and ends the loop. Returns the accepted
    // receipts; pNumPendencias is what stays pending (-1 when the list could not be had).
    std::unique_ptr<TListaReciboBlocoX> TransmissaoFiscoReducaoZ(const std::string& pFilial, const std::string& pNumECF,
                                                                 const std::string& pCNPJ, int& pNumPendencias);
    std::unique_ptr<TListaReciboBlocoX> TransmissaoFiscoEstoque(const std::string& pFilial, const std::string& pCNPJ,
                                                                int& pNumPendencias);

    // The last sent, and the last stored, record; none when there is none. The caller owns it.
    std::unique_ptr<TFiscoReducaoZGuarda> UltimaTransmissaoFiscoReducaoZ(const std::string& pFilial,
                                                                         const std::string& pNumECF);
    std::unique_ptr<TFiscoEstoqueGuarda> UltimaTransmissaoFiscoEstoque(const std::string& pFilial);
    std::unique_ptr<TFiscoReducaoZGuarda> UltimoRegistroFiscoReducaoZ(const std::string& pFilial,
                                                                      const std::string& pNumECF);
    std::unique_ptr<TFiscoEstoqueGuarda> UltimoRegistroFiscoEstoque(const std::string& pFilial);

    // The pending-transmission warning; empty when nothing is pending. It only builds the text.
    std::string MensagemPendenciasFiscoReducaoZ(const std::string& pFilial, const std::string& pNumECF,
                                                int& pNumPendencias);
    std::string MensagemPendenciasFiscoEstoque(const std::string& pFilial, int& pNumPendencias);

    // The clock of the sending dates and of the 600-second wait; Now unless set.
    using TRelogio = std::function<TDateTime()>;
    void SetRelogio(TRelogio pRelogio) { FRelogio = pRelogio ? std::move(pRelogio) : TRelogio(Now); }

protected:
    static void VerificaAssinaturaXML(const std::string& pXML);
    static void ValidaXMLReducaoZ(const std::string& pXML, int pNumCRZ, int pNumCRO);
    static void ValidaXMLEstoque(const std::string& pXML);
    // The company configuration of the CNPJ, or of the branch's CNPJ when it is blank; owned by the
    // middleware configuration.
    TCfgEmpresa* CfgEmpresa(const std::string& pFilial, const std::string& pCNPJ);
    std::unique_ptr<TReciboBlocoX> WS_TransmitirArquivo(const std::string& pFilial, const std::string& pXML,
                                                        const std::string& pCNPJ);
    std::unique_ptr<TReciboBlocoX>
    WS_ConsultarProcessamentoArquivo(const std::string& pFilial, const std::string& pRecibo, const std::string& pCNPJ);
    // The store's DAOs on the middleware connection.
    virtual std::unique_ptr<TFiscoReducaoZDAO> FiscoReducaoZDAO();
    virtual std::unique_ptr<TFiscoEstoqueDAO> FiscoEstoqueDAO();

    void ValidaParametrosReducaoZ(const std::string& pFilial, const std::string& pNumEcf, int pNumCRZ,
                                  const std::string& pFileName);
    void ValidaParametrosEstoque(const std::string& pFilial, TDateTime pDatEst, const std::string& pFileName);
    void CarregaEstabelecimento(TACBrBlocoX& pBlocoX, const std::string& pFilial);
    void CarregaECF(TACBrBlocoX& pBlocoX, const std::string& pFilial, const std::string& pNumEcf,
                    const std::string& pNumeroCredenciamento);
    void CarregaReducaoZ(TACBrBlocoX& pBlocoX, const std::string& pFilial, int pNumCRO, int pNumCRZ,
                         const std::string& pNumEcf);
    void CarregaEstoque(TACBrBlocoX& pBlocoX, const std::string& pFilial, TDateTime pDatEst);
    // Fills the goods entry when given, else the service entry; with neither it does nothing.
    static void AdicionaProduto(const TProdutoServicoBlocoX& pProduto, TACBrBlocoX_Produto* pNovoProduto,
                                TACBrBlocoX_Servico* pNovoServico);
    static void PreencheProduto(TACBrBlocoX_Produto& pEntrada, const TProdutoServicoBlocoX& pProduto);

private:
    TConexaoLojaneBancoDAO& Lojane() const;
    TConexaoMiddlewareBancoDAO& Middleware() const;
    // The loop over the pending records of either kind (TDoc: the record type).
    template <class TDoc, class TLista>
    void Transmite(const char* pMetodo, const char* pArquivo, TLista& pPendentes, const std::string& pCNPJ,
                   TListaReciboBlocoX& pRecibos, int& pNumPendencias, const std::function<TRetorno(TDoc&)>& pAtualiza);

    TRelogio FRelogio = Now;
};
