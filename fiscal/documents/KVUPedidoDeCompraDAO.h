#pragma once

#include "fiscal/documents/KVUPedidoDeCompra.h"
#include "platform/rtl/Currency.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TDbQuery;

// Purchase orders KV_PED with their items KV_IPE: read with the supplier and the items, and changed item by item.
// Statements run in the caller's transaction, which it never starts or ends.
class TPedidoDeCompraDAO : public TLojaneDAO {
public:
    explicit TPedidoDeCompraDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // The order with its supplier and items (only item pNumeroItem when above 0), or none.
    std::unique_ptr<TPedidoDeCompra> carregaPedidoDeCompra(const std::string& pFilial, const std::string& pNumeroPedido,
                                                           int pNumeroItem);
    // Splits pNovaQtd off the item into a new item of the same order, read back into the order's Itens; raises.
    TPedidoDeCompraItem* CriaNovoItemPedido(TPedidoDeCompraItem& pPedidoDeCompraItem, Currency pNovaQtd);
    // The same, reporting through result (tfOk, or tfErro with the message, also logged) and the new item's
    // number in pNovoItem (0 on failure).
    void CriaNovoItemPedido(TPedidoDeCompraItem& pPedidoDeCompraItem, int& pNovoItem, TRetorno& result,
                            Currency pNovaQtd);

    // Item updates; none raises "Pedido não informado!".
    void AtualizaLoteItemPedido(TPedidoDeCompraItem* pPedidoDeCompraItem);
    void AtualizaVendaItemPedido(TPedidoDeCompraItem* pPedidoDeCompraItem);
    // Writes "Y" into the order's FLGEST.
    void AtualizaPedidoParaEntreque(TPedidoDeCompraItem* pPedidoDeCompraItem);

private:
    std::unique_ptr<TPedidoDeCompra> CarregaPedido(const std::string& pFilial, const std::string& pNumeroPedido,
                                                   int pNumeroItem);
    void CarregaItensPedido(TPedidoDeCompra& pPedidoDeCompra, int pNumeroItem);
    std::unique_ptr<TPedidoDeCompra> MontaPedidoDeCompra(TDbQuery& pQuery);
    TPedidoDeCompraItem& MontaPedidoDeCompraItem(TDbQuery& pQuery, TPedidoDeCompra& pPedidoDeCompra);
    int ProximoItemPedido(const TPedidoDeCompra& pPedidoDeCompra);
    void InsereItemPedido(const TPedidoDeCompraItem& pPedidoDeCompraItem, int pNovoItem, Currency pNovaQtd);
    void AtualizaItemPedidoOrigem(const TPedidoDeCompraItem& pPedidoDeCompraItem, Currency pNovaQtd);
};
