#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVULote.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUProdutoServico.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TDocEmitidoItem;
class TPedidoDeCompraItem;

// A purchase order to a supplier (KV_PED) with its items (KV_IPE). Owns its supplier and items.
class TPedidoDeCompra : public TKorvelObject {
public:
    explicit TPedidoDeCompra(const std::string& pChave = std::string());
    ~TPedidoDeCompra() override;

    const std::string& Filial() const { return FFilial; }
    // Trimmed, left-padded with "0" to 3.
    void SetFilial(const std::string& Value);
    const std::string& NumeroPedido() const { return FNumeroPedido; }
    // Trimmed, left-padded with blanks to 8.
    void SetNumeroPedido(const std::string& Value);

    TEnumSituacaoPedidoDeCompra Situacao = TEnumSituacaoPedidoDeCompra::TEnumSituacaoPedidoDeCompra_Aberto;

    TParceiro* Fornecedor() const { return FFornecedor.get(); }
    void SetFornecedor(std::unique_ptr<TParceiro> Value) { FFornecedor = std::move(Value); }
    TKorvelList<TPedidoDeCompraItem>& Itens() { return *FItens; }
    // Releases the list held before.
    void SetItens(std::unique_ptr<TKorvelList<TPedidoDeCompraItem>> Value);

private:
    std::string FFilial;
    std::string FNumeroPedido;
    std::unique_ptr<TParceiro> FFornecedor;
    std::unique_ptr<TKorvelList<TPedidoDeCompraItem>> FItens;
};

// One item of a purchase order; it is made through Cria, which adds it to the order's Itens.
class TPedidoDeCompraItem : public TKorvelObject {
    struct TSoPelaCriacao {
        explicit TSoPelaCriacao() = default;
    };

public:
    TPedidoDeCompraItem(TSoPelaCriacao, const std::string& pChave, TPedidoDeCompra* pPedidoDeCompra);
    // Raises "Pedido De Compra não está instanciado na criação de TPedidoDeCompraItem." without an order.
    static TPedidoDeCompraItem& Cria(const std::string& pChave, TPedidoDeCompra* pPedidoDeCompra);
    ~TPedidoDeCompraItem() override;

    TPedidoDeCompra* PedidoDeCompra() const { return FPedidoDeCompra; }
    int NumeroItem = 0;
    TEnumSituacaoPedidoDeCompraItem Situacao = TEnumSituacaoPedidoDeCompraItem::TEnumSituacaoPedidoDeCompraItem_Aberto;
    Currency Quantidade;

    TProdutoServico* ProdutoServico();
    void SetProdutoServico(std::unique_ptr<TProdutoServico> Value) { FProdutoServico = std::move(Value); }
    // None when the item has no batch.
    TLote* Lote() const { return FLote.get(); }
    void SetLote(std::unique_ptr<TLote> Value) { FLote = std::move(Value); }
    // The sale item that took the goods; not owned.
    TDocEmitidoItem* ItemDeVenda = nullptr;

private:
    TPedidoDeCompra* FPedidoDeCompra;
    std::unique_ptr<TProdutoServico> FProdutoServico;
    std::unique_ptr<TLote> FLote;
};
