/*
 * Keeps a purchase order and its items in memory: the order owns the item list, and an item points
 * back, through a raw pointer, to the order it was created for. Items come from Cria, which puts
 * them in that order's list at once.
 */
#include "fiscal/documents/KVUPedidoDeCompra.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

TPedidoDeCompra::TPedidoDeCompra(const std::string& pChave)
    : TKorvelObject(pChave), FItens(std::make_unique<TKorvelList<TPedidoDeCompraItem>>()) {}

TPedidoDeCompra::~TPedidoDeCompra() = default;

void TPedidoDeCompra::SetFilial(const std::string& Value) {
    FFilial = PreencheEsquerda(Trim(Value), U'0', 3);
}

void TPedidoDeCompra::SetNumeroPedido(const std::string& Value) {
    FNumeroPedido = PreencheEsquerda(Trim(Value), U' ', 8);
}

void TPedidoDeCompra::SetItens(std::unique_ptr<TKorvelList<TPedidoDeCompraItem>> Value) {
    // Null becomes an empty list, because Itens() dereferences FItens without a check.
    FItens = Value ? std::move(Value) : std::make_unique<TKorvelList<TPedidoDeCompraItem>>();
}

TPedidoDeCompraItem::TPedidoDeCompraItem(TSoPelaCriacao, const std::string& pChave, TPedidoDeCompra* pPedidoDeCompra)
    : TKorvelObject(pChave), FPedidoDeCompra(pPedidoDeCompra) {}

TPedidoDeCompraItem::~TPedidoDeCompraItem() = default;

TPedidoDeCompraItem& TPedidoDeCompraItem::Cria(const std::string& pChave, TPedidoDeCompra* pPedidoDeCompra) {
    if (!pPedidoDeCompra)
        throw TKorvelException("Pedido De Compra não está instanciado na criação de TPedidoDeCompraItem.");
    auto item = std::make_unique<TPedidoDeCompraItem>(TSoPelaCriacao{}, pChave, pPedidoDeCompra);
    // The reference is taken before the move, which leaves item empty; it refers to the object the
    // list now owns.
    TPedidoDeCompraItem& r = *item;
    pPedidoDeCompra->Itens().Add(std::move(item));
    return r;
}

TProdutoServico* TPedidoDeCompraItem::ProdutoServico() {
    // Created on first access, so the caller gets no null, even after SetProdutoServico(nullptr).
    if (!FProdutoServico)
        FProdutoServico = std::make_unique<TProdutoServico>();
    return FProdutoServico.get();
}
