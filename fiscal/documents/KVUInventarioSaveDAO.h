#pragma once

#include "fiscal/documents/KVUInventario.h"
#include "fiscal/documents/KVUInventarioItem.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Currency.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TConexaoLojaneBancoDAO;
class TProdutoServico;
class TTransacaoBancoDAO;

// Writes stock counts and their items inside the caller's transaction, and reads them back by external code.
class TInventarioSaveDAO : public TSaveDAO {
public:
    explicit TInventarioSaveDAO(TConexaoLojaneBancoDAO* pDB);
    ~TInventarioSaveDAO() override;

    TTransacaoBancoDAO* Transacao() const noexcept { return FTransacao; }

    // tfOk, tfJaExiste, tfNaoExiste or tfErro with "Erro ao <verb> o inventário (<key>): <message>" (logged); never
    // raises. An insert with an empty sequence draws the next one of KV_INV for the branch first.
    void PersisteInventario(TInventario& pInv, TEnumTipoOperacaoDAO pOperacao, TRetorno& result);
    // The same for an item ("o item de inventário"); an insert numbers an item <= 0 first.
    void PersisteItem(TInventarioItem& pItem, TEnumTipoOperacaoDAO pOperacao, TRetorno& result);

    bool ExisteInventario(const TInventario& pInv);
    bool ExisteInventario(const std::string& pCodigoExterno);
    bool ExisteItem(const TInventarioItem& pItem);

    // The count of that external code; raises when none.
    std::unique_ptr<TInventario> CarregaInventario(const std::string& pCodigoExterno);
    // The stored item of the product in the count, on the count and with a copy of the product's grade cell.
    std::unique_ptr<TInventarioItem> CarregaItem(TInventario* pInventario, const TProdutoServico* pProduto);
    // A new item (number 0, not written) of an open count, with the branch's stock and reserve of the product.
    std::unique_ptr<TInventarioItem> NewInventarioItem(TInventario* pInventario, const TProdutoServico* pProduto,
                                                       double pQuantContada);

    // In slot order.
    virtual void PreencheParametrosInventario();
    virtual void InsereInventario(TInventario& pInv);
    virtual void AtualizaInventario(TInventario& pInv);
    virtual void ExcluiInventario(TInventario& pInv);
    virtual void InsereItem(TInventarioItem& pItem);
    virtual void AtualizaItem(TInventarioItem& pItem);
    virtual void ExcluiItem(TInventarioItem& pItem);
    // Every item parameter of the statement; the item's product is replaced by the one its key names.
    virtual void PreencheParametrosItem(TDbQuery& pDataSet, TInventarioItem& pItem);

private:
    struct TSaldo {
        Currency Estoque;
        Currency Reservado;
    };

    TRetorno GravaInventario(TInventario& pInv, TEnumTipoOperacaoDAO pOperacao);
    TRetorno GravaItem(TInventarioItem& pItem, TEnumTipoOperacaoDAO pOperacao);
    std::unique_ptr<TInventario> MontaInventario(TDbQuery& pQuery);
    std::unique_ptr<TInventarioItem> MontaItem(TDbQuery& pQuery, TInventario* pInventario,
                                               const TProdutoServico* pProduto);
    int ProximoItemInventario(const TInventario& pInventario);
    bool ExisteEmInventarioAberto(const TProdutoServico& pProduto, const TInventario& pInventario,
                                  std::string& pChaveInventario);
    TSaldo SaldoEstoqueProduto(const std::string& pFilial, const TProdutoServico* pProduto, const TEstoque* pEstoque);
    TInventario& InventarioDoItem(const TInventarioItem& pItem) const;

    TConexaoLojaneBancoDAO* FDB;
    TTransacaoBancoDAO* FTransacao;
};
