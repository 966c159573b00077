#pragma once

#include "fiscal/middleware/KVUEmailGuarda.h"
#include "fiscal/middleware/KVUEventoNfe.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUInutilizacao.h"
#include "fiscal/middleware/KVUUtilDAO.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <functional>
#include <memory>
#include <string>

class TSqlAdd;

// The document vault of the middleware store (guarda and guardaretorno) and the rows that refer to
// it: voided ranges (inutilizacao), NF-e events (evento) and mail (email, emailanexo). Writes report
// failures in a TRetorno, commit on the shared connection and leave a new transaction open; reads
// raise. Every statement runs on a query of its own.
class TGuardaDAO : public TSaveDAO {
public:
    explicit TGuardaDAO(TTransacaoBancoDAO* pTransacao);
    ~TGuardaDAO() override;

    TTransacaoBancoDAO* Transacao = nullptr; // not owned
    TUtilDAO* UtilDAO() const noexcept { return FUtilDAO.get(); }

    // The store's clock as the voiding queue reads it; empty restores the store's own.
    void SetRelogio(std::function<TDateTime()> pRelogio) { FRelogio = std::move(pRelogio); }

    // Checks the record's key and stores it by that key; raises only for the four checks.
    TRetorno GravaGuarda(TGuarda* pGuarda);
    TRetorno GravaGuarda(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                         int pNumnot, TGuarda* pGuarda);
    // A zero pDataRetorno is taken as the store's current time.
    TRetorno GravaGuardaRetorno(TGuarda* pGuarda, int pCStat, const std::string& pXMotivo, TDateTime pDataRetorno);
    // The flag is written only while the row still holds the record's Lock; a stale one writes nothing.
    TRetorno GravaGuardaExportacao(const TGuarda& pGuarda);
    TRetorno GravaGuardaExportacaoTabelaFiscal(const TGuarda& pGuarda);

    TEnumSituacaoGuarda SituacaoGuarda(const std::string& pCodfil, const std::string& pNumecf,
                                       const std::string& pCodser, int pNumnot);
    std::string XMLSefazGuarda(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                               int pNumnot);
    std::unique_ptr<TGuarda> LoadGuarda(int pId);
    std::unique_ptr<TGuarda> LoadGuarda(const std::string& pCodfil, const std::string& pNumecf,
                                        const std::string& pCodser, int pNumnot);

    std::unique_ptr<TListaGuarda> GetGuardasPendentes();
    // The own records whose earlier key in doubt is still to be queried, oldest first; an empty branch or
    // series takes them all.
    std::unique_ptr<TListaGuarda> GetGuardasComChaveEmDuvida(const std::string& pCodfil = {},
                                                             const std::string& pCodser = {});
    std::unique_ptr<TListaGuarda> GetGuardasInutilizacao(const std::string& pCodfil, TEnumMensageriaDfe pMensageria);
    std::unique_ptr<TListaGuarda> GetGuardasReplicacao();
    std::unique_ptr<TListaGuarda> GetGuardasIntegracaoFiscal();
    std::unique_ptr<TListaGuarda> GetGuardasImpressaoPendente(const std::string& pCNPJ, TEnumModeloDocumento pModelo);
    int GetMaxIdImpressoesPendentes(const std::string& pCNPJ, TEnumModeloDocumento pModelo);
    int GetProximoIdGuardaParaTransmissaoDeNFSe(const std::string& pCNPJ, int pUltimoId);
    int GetProximoIdGuardaParaConsultarRetornoDeNFSe(const std::string& pCNPJ, int pUltimoId);
    int GetMaiorNumeroDeOcorrenciasDaGuarda(int pId);

    // By CNPJ when it is not blank, else by branch; always also by checkout, series and number.
    TEnumSituacaoGuarda SituacaoGuardaPorChave(const std::string& pCodfil, const std::string& pNumecf,
                                               const std::string& pCodser, int pNumnot, const std::string& pCNPJ);
    std::unique_ptr<TGuarda> LoadGuardaPorChave(const std::string& pCodfil, const std::string& pNumecf,
                                                const std::string& pCodser, int pNumnot, const std::string& pCNPJ);
    TRetorno GravaGuardaInterno(const std::string& pCodfil, const std::string& pNumecf, const std::string& pCodser,
                                int pNumnot, TGuarda* pGuarda);
    std::unique_ptr<TGuarda> CarregaGuarda(TDbQuery& pQuery);
    // The vault row that a replicated dependent carries: given the local row's Id when the store has
    // it, else stored as a replica. tfOk when there is nothing to do.
    TRetorno ResolveGuardaReplicada(TGuarda* pGuarda);

    // ---- Voided ranges ----
    // Only NF-e and NFC-e ranges; the vault record given is copied (its key and state), never taken.
    std::unique_ptr<TInutilizacao> CriaInutilizacao(const std::string& pCNPJ, int pSerie, int pNumIni, int pNumFim,
                                                    int pCStat, const std::string& pMotivo,
                                                    const std::string& pJustificativa, const std::string& pProtocolo,
                                                    const std::string& pFilialVenda, const std::string& pSequenVenda,
                                                    TDateTime pDataInclusao, const TGuarda* pGuarda,
                                                    TDateTime pDataRecebimento, const std::string& pXML,
                                                    TEnumModeloDocumento pModelo, TEnumAmbienteSEFAZ pAmbiente);
    // Updates the row of the key given (counting the range once more) or inserts it.
    TRetorno GravaInutilizacao(const std::string& pCNPJ, int pSerie, int pNumIni, int pNumFim, int pCStat,
                               TInutilizacao& pInutilizacao);
    TRetorno GravaInutilizacaoExportacao(const TInutilizacao& pInutilizacao);
    TRetorno GravaInutilizacaoExportacaoLojane(const TInutilizacao& pInutilizacao);
    std::unique_ptr<TInutilizacao> LoadInutilizacao(const std::string& pCNPJ, int pSerie, int pNumIni, int pNumFim,
                                                    int pCStat);
    // At most 10000 rows each.
    std::unique_ptr<TListaInutilizacao> GetInutilizacoesReplicacao();
    std::unique_ptr<TListaInutilizacao> GetInutilizacoesReplicacaoLojane(const std::string& pCNPJ);

    // ---- NF-e events ----
    TRetorno GravaEventoNfe(TEventoNfe& pEvento);
    TRetorno GravaEventoNfeExportacao(const TEventoNfe& pEvento);
    // Oldest first, at most 10000; only events whose vault row exists.
    std::unique_ptr<TListaEventoNfe> GetEventosNfeReplicacao();
    // The accepted events of the event's document, plus 1.
    int GetNumeroEvento(TEventoNfe& pEvento);
    // The document's event whose answer carries the protocol, taken literally.
    std::unique_ptr<TEventoNfe> LoadEvento(const std::string& pCodfil, const std::string& pNumecf,
                                           const std::string& pCodser, int pNumnot, const std::string& pProtocolo);

    // ---- Mail ----
    // Attachments are stored with a new mail of this store only.
    TRetorno GravaEmail(TEmailGuarda& pEmail);
    TRetorno GravaEmailExportacao(const TEmailGuarda& pEmail);
    // Own mails still to send, with body and attachments.
    std::unique_ptr<TListaEmailGuarda> GetEmailsPendentes();
    // Oldest first, at most 500, without body and attachments.
    std::unique_ptr<TListaEmailGuarda> GetEmailsReplicacao();

private:
    TRetorno InsereGuarda(TGuarda& pGuarda);
    TRetorno AlteraGuarda(TGuarda& pGuarda);
    // The flag column of a table whose columns share the prefix (gua, inu, eve, ema), on the row of
    // that Id that still holds that Lock.
    TRetorno GravaExportacao(const char* pTabela, const char* pPrefixo, const char* pColuna, bool pValor, int pId,
                             int pLock, const char* pFalha);
    // The write of a dependent row: a replica's vault row resolved first (a failure stops the write),
    // then pEscrita. Inside the caller's transaction the write, its first read included, is put behind a
    // savepoint, so that its failure leaves the caller's earlier work to the commit that follows.
    TRetorno GravaDependente(TGuarda* pGuardaReplicada, const char* pFalha, const std::function<TRetorno()>& pEscrita);
    // The first read of a dependent write: the count of pTabela's rows that pFiltro selects (it adds the WHERE and
    // sets its values).
    int ContaDependentes(const char* pTabela, const std::function<void(TSqlAdd&)>& pFiltro, bool pPreparaUmaVez);
    TRetorno InsereInutilizacao(TInutilizacao& pInutilizacao);
    TRetorno AlteraInutilizacao(TInutilizacao& pInutilizacao);
    std::unique_ptr<TInutilizacao> CarregaInutilizacao(TDbQuery& pQuery);
    std::unique_ptr<TListaInutilizacao> ListaInutilizacoes(TDbQuery& pQuery);
    TRetorno InsereEventoNfe(TEventoNfe& pEvento);
    TRetorno AlteraEventoNfe(TEventoNfe& pEvento);
    std::unique_ptr<TEventoNfe> CarregaEventoNfe(TDbQuery& pQuery);
    TRetorno InsereEmail(TEmailGuarda& pEmail);
    TRetorno AlteraEmail(TEmailGuarda& pEmail);
    // With pAnexos, an owning list of its rows.
    std::unique_ptr<TEmailGuarda> CarregaEmail(TDbQuery& pQuery, bool pComMensagem, TDbQuery* pAnexos);
    // The vault row of a dependent's left join: defaults when the dependent has none.
    std::unique_ptr<TGuarda> CarregaGuardaJuntada(TDbQuery& pQuery);
    // Runs the query and reads each row into a new list.
    std::unique_ptr<TListaGuarda> CarregaLista(TDbQuery& pQuery);
    // Commits the connection's work; inside the caller's transaction (pDoChamador) it opens the next one. A
    // failure turns r into an error.
    void Confirma(TRetorno& r, const char* pPrefixo, bool pDoChamador);
    // The situation look-up of a write.
    TEnumSituacaoGuarda SituacaoParaGravar(const std::string& pCodfil, const std::string& pNumecf,
                                           const std::string& pCodser, int pNumnot, const std::string& pCNPJ);

    std::unique_ptr<TUtilDAO> FUtilDAO;
    std::function<TDateTime()> FRelogio;
};
