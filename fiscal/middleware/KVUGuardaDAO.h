#pragma once

#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUUtilDAO.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <functional>
#include <memory>
#include <string>

// The document vault of the middleware store (guarda and guardaretorno). Writes report failures in a
// TRetorno, commit on the shared connection and leave a new transaction open; reads raise. Every
// statement runs on a query of its own.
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

private:
    TRetorno InsereGuarda(TGuarda& pGuarda);
    TRetorno AlteraGuarda(TGuarda& pGuarda);
    TRetorno GravaExportacao(const TGuarda& pGuarda, const char* pColuna, bool pValor);
    // Runs the query and reads each row into a new list.
    std::unique_ptr<TListaGuarda> CarregaLista(TDbQuery& pQuery);
    // Commits the connection's work and opens the next transaction; a failure turns r into an error.
    void Confirma(TRetorno& r, const char* pPrefixo);
    // The situation look-up of a write, and whether the open transaction already holds writes.
    TEnumSituacaoGuarda SituacaoParaGravar(const std::string& pCodfil, const std::string& pNumecf,
                                           const std::string& pCodser, int pNumnot, const std::string& pCNPJ,
                                           bool& pTransacaoComEscrita);

    std::unique_ptr<TUtilDAO> FUtilDAO;
    std::function<TDateTime()> FRelogio;
};
