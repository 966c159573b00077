#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TBonusDAO;
class TCancelamento;
class TComissaoVenda;
class TConexaoLojaneBancoDAO;
class TConfiguracoes;
class TDevolucao;
class TDocEmitido;
class TDocEmitidoItem;
class TLojaneUtilDAO;
class TSqlAdd;
class TTransacao;
class TTransacaoBancoDAO;

// Writes one issued sale document into the back office: the KV_VEN header, a KV_IVE row per item, a KV_VDD row
// per commission line, the DAV link of each item, the customer's last purchase and the sale's bonus. Runs in the
// caller's transaction, which it never commits or rolls back.
class TDocEmitidoSaveDAO : public TSaveDAO {
public:
    explicit TDocEmitidoSaveDAO(TConexaoLojaneBancoDAO* pDB);
    ~TDocEmitidoSaveDAO() override;

    TConexaoLojaneBancoDAO* DB = nullptr;
    TTransacaoBancoDAO* TransacaoBanco = nullptr;
    std::unique_ptr<TBonusDAO> BonusDAO;

    // The parameters of the KV_VEN, KV_IVE and KV_VDD inserts; the subclasses of a model set theirs over these.
    virtual void PreencheParametrosVenda(TTransacaoBancoDAO* TransacaoBanco, TSqlAdd& SqlAdd, TDocEmitido& Documento,
                                         const TConfiguracoes* Configuracoes, const TTransacao* Transacao);
    virtual void PreencheParametrosItem(int NumeroItem, TTransacaoBancoDAO* TransacaoBanco, TSqlAdd& SqlAdd,
                                        TDocEmitidoItem& Item, const TConfiguracoes* Configuracoes);
    virtual void PreencheParametrosVendedor(TTransacaoBancoDAO* TransacaoBanco, TSqlAdd& SqlAdd,
                                            const TDocEmitido& Documento, const TComissaoVenda& Comissao);

    // KV_VEN holds the document under its branch, printer, series, number and restart counter.
    virtual bool ExisteDocumentoEmitido(const TDocEmitido& documento);

    // tfOk, tfJaExiste (nothing written, empty message) or tfErro ("Erro ao gravar a venda " + key + ": " +
    // message, logged); nothing escapes. Sequen, Documento, Observacao, the item numbers and an item's product
    // may be filled in the document. pTransacao may be null.
    TRetorno PersisteDocumentoEmitido(TDocEmitido& documento, const TConfiguracoes* configuracoes,
                                      const TTransacao* pTransacao, bool pRedefineNumeracaoItens);

    // Marks the sale cancelled, or, where the cancellation can no longer be done, adds a return of the whole
    // document to the transaction's ListaDevolucao. tfOk, or tfErro ("Erro ao cancelar Venda [...]: " + message,
    // logged); never raises.
    TRetorno CancelaDocumentoEmitido(const TCancelamento& pCancelamento, TTransacao& pTransacao);

    // Runs the return service over the list in the caller's transaction; the transaction's DocEmitido becomes
    // the note of the last return that is not of a shipment. tfOk, or tfErro ("Erro ao devolver a venda " + key +
    // ": " + message, logged). An empty list raises.
    TRetorno DevolveDocumentoEmitido(TKorvelList<TDevolucao>& pListaDevolucao, TTransacao& pTransacao,
                                     TEnumOperacaoServicoLojane pTipo);

    // Small updates of a KV_VEN row.
    // FLGEST "?", for the state to be recomputed; tfErro ("Erro ao atualizar situação da venda ...", logged).
    TRetorno AtualizaFlgEst(const TDocEmitido& pDocumento);
    // Rewrites SIGNAT with itself so that the row counts as changed; tfErro ("Erro ao atualizar controle de
    // alteração da nota de origem ...", logged).
    TRetorno AtualizaSigNat(const TDocEmitido& pDocumento);
    // Raises "Erro ao atualizar status da NF-e no Lojane. ..." on failure; empty protocols and zero dates are
    // left as stored.
    void AtualizaStatusNFe(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                           const std::string& pNumnot, TEnumFlagNfe pFlgNfe, const std::string& pChavea,
                           const std::string& pProaut, TDateTime pDataut, const std::string& pProcan,
                           TDateTime pDatcan);
    // Database errors pass.
    void AtualizaNFSe(const TDocEmitido& pDocEmitido);
    // Raises "Erro ao atualizar sequência da Nota de Reimpressão no Cupom no Lojane. ..." on failure.
    void AtualizaNotaReimpressao(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                                 const std::string& pNumnot, const std::string& pSequenReimpressao);
    // Database errors pass.
    void AtualizaDadosCreditoICMS(const std::string& pCodFil, const std::string& pSequen, const std::string& pFilCre,
                                  const std::string& pSeqCre);
    // FLGEST "C" (and FLGNFE "3" when asked) by branch, ECF, series and number; raises "Erro ao cancelar Nota no
    // Lojane. ..." on failure.
    void CancelaDocumentoEmitido(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                                 const std::string& pNumnot, bool pMarcarFLGNFE);

protected:
    // The connection's shared-query DAO.
    TLojaneUtilDAO* Util() const;
    // A KV_VEN row of the branch, printer, series, number and restart counter exists.
    bool ExisteVenda(const std::string& pFilial, const std::string& pSerie, const std::string& pNumeroECF,
                     const std::string& pNumero, int pCro);

private:
    // Raises "Documento não encontrado." when absent.
    std::unique_ptr<TDocEmitido> CarregaDocumento(const std::string& pFilial, const std::string& pECF,
                                                  const std::string& pSerie, const std::string& pNumeroNota, int pCRO);
    std::unique_ptr<TDevolucao> PreparaDevolucao(const TCancelamento& pCancelamento, const TDocEmitido& pDocumento,
                                                 const TTransacao& pTransacao, bool pEstorno);
    void MarcaDocumentoCancelado(const TCancelamento& pCancelamento, TEnumModeloDocumento pModelo, bool pPorTransacao,
                                 const TTransacao& pTransacao);
    void Cancela(const TCancelamento& pCancelamento, TTransacao& pTransacao);
    bool ConsultaDocumentoEmDuvida(const TCancelamento& pCancelamento, TTransacao& pTransacao,
                                   TEnumModeloDocumento pModelo, std::unique_ptr<TDocEmitido>& pDocumento);

    TRetorno Grava(TDocEmitido& documento, const TConfiguracoes* configuracoes, const TTransacao* pTransacao,
                   bool pRedefineNumeracaoItens);
    // Steps 4 and 5: the pending-receipt number, the postings' observations and the sequence.
    void NumeraDocumento(TDocEmitido& documento, const TTransacao* pTransacao);
    void InsereCabecalho(TDbQuery& q, TDocEmitido& documento, const TConfiguracoes* configuracoes,
                         const TTransacao* pTransacao);
    // Step 7; tfErro with the link's message when a DAV link fails, which ends the write.
    TRetorno InsereItens(TDbQuery& q, TDocEmitido& documento, const TConfiguracoes* configuracoes,
                         bool pRedefineNumeracaoItens);
    void InsereVendedores(TDbQuery& q, TDocEmitido& documento);
    void AtualizaUltimaCompra(TDbQuery& q, const TDocEmitido& documento);

    // The document being written, for items that do not name theirs.
    TDocEmitido* FDocumento = nullptr;
};
