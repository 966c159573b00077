#pragma once

#include "fiscal/documents/KVUSeparacao.h"
#include "fiscal/documents/KVUSeparacaoRetorno.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

#include <memory>
#include <string>

class TConexaoLojaneBancoDAO;
class TDbQuery;
class TEncomendaDAO;
class TOrcamentoDAO;
class TPedidoDeCompraDAO;
class TRomaneioDAO;
class TTransacaoBancoDAO;

// The goods-separation writer: checks the counted separations, splits a row (with its DAV item, purchase-order
// item and supplier order) when only part was separated or part was missing, sets the new status and reports
// every separated DAV. Works in the caller's transaction, which it never starts or ends.
class TSeparacaoSaveDAO : public TSaveDAO {
public:
    explicit TSeparacaoSaveDAO(TConexaoLojaneBancoDAO* pDB);
    ~TSeparacaoSaveDAO() override;

    // Each refuses an unset value: "Propriedade <name> não configurada para o objeto da classe TSeparacaoSaveDAO.".
    TRomaneioDAO* RomaneioDAO() const;
    void SetRomaneioDAO(std::unique_ptr<TRomaneioDAO> Value);
    TPedidoDeCompraDAO* PedidoDeCompraDAO() const;
    void SetPedidoDeCompraDAO(std::unique_ptr<TPedidoDeCompraDAO> Value);
    TOrcamentoDAO* OrcamentoDAO() const;
    void SetOrcamentoDAO(std::unique_ptr<TOrcamentoDAO> Value);
    TEncomendaDAO* EncomendaDAO() const;
    void SetEncomendaDAO(std::unique_ptr<TEncomendaDAO> Value);

    // Processes the list in order, updating its separations in place; stops at the first failed step. A
    // separation missing from KV_IVO raises.
    std::unique_ptr<TSeparacaoRetorno> Separar(TKorvelList<TSeparacao>& pListaSeparacao);
    // Raises "Separação não encontrada:" + branch + sequence when there is none.
    std::unique_ptr<TSeparacao> carregaSeparacao(const std::string& pFilial, const std::string& pSequen);

private:
    TRetorno SeparaItem(TSeparacao& S);
    TRetorno SeparacaoParcial(TSeparacao& S);
    TRetorno SeparaFalta(TSeparacao& S);
    TRetorno DivideEncomenda(TSeparacao& S, const std::shared_ptr<TOrcamentoItem>& pNovoItem, Currency pQtd);
    void NovoStatus(TSeparacao& S, const TSeparacao& D);
    void AdicionaResumo(TSeparacaoRetorno& pRetorno, const TSeparacao& S);
    TRetorno AtualizaSeparacao(TSeparacao& S);
    TRetorno InsereSeparacao(TSeparacao& S, TSeparacao& N);
    std::unique_ptr<TSeparacao> MontaSeparacao(TDbQuery& pQuery);
    std::shared_ptr<TOrcamentoItem> DivideItemOrcamento(TSeparacao& S, Currency pQtd);
    void PreparaNovaSeparacao(TSeparacao& N);
    std::unique_ptr<TSeparacao> carregaSeparacaoDoItem(const TOrcamentoItem& pItem);
    std::string ProximaSequencia(const std::string& pFilial);

    TConexaoLojaneBancoDAO* FDB;
    TTransacaoBancoDAO* FTransacao;
    std::unique_ptr<TRomaneioDAO> FRomaneioDAO;
    std::unique_ptr<TPedidoDeCompraDAO> FPedidoDeCompraDAO;
    std::unique_ptr<TOrcamentoDAO> FOrcamentoDAO;
    std::unique_ptr<TEncomendaDAO> FEncomendaDAO;
};
