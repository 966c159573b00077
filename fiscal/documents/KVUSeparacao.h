#pragma once

#include "fiscal/documents/KVUPedidoDeCompra.h"
#include "fiscal/documents/KVURomaneio.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUOrcamentoItem.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// One goods-separation row (KV_IVO): the quantity to separate of a DAV item, what was put in the package and
// what was missing, its status and its links to a manifest and a purchase-order item. Owns what it holds.
class TSeparacao : public TKorvelObject {
public:
    // An empty quote with one empty item, an empty order with one empty item and an empty manifest.
    explicit TSeparacao(const std::string& pChave = std::string());
    ~TSeparacao() override;

    TEnumSituacaoSeparacao SituacaoSeparacao() const { return FSituacaoSeparacao; }
    // ssFalta also empties the manifest key: a missing row is never on a manifest.
    void SetSituacaoSeparacao(TEnumSituacaoSeparacao Value);
    // The DAV item, shared with the DAOs that write it.
    const std::shared_ptr<TOrcamentoItem>& ItemOrcamento() const { return FItemOrcamento; }
    void SetItemOrcamento(std::shared_ptr<TOrcamentoItem> Value) { FItemOrcamento = std::move(Value); }
    int Signat = 0;
    TDateTime Dathor;
    TRomaneio* Romaneio() const { return FRomaneio.get(); }
    void SetRomaneio(std::unique_ptr<TRomaneio> Value);
    std::string Filial;
    std::string Sequen;
    Currency QtdSeparar;
    Currency QtdFaltas;
    Currency Contem;
    TEnumTipoEntrega TipoEntrega = TEnumTipoEntrega::tfClienteLeva;
    std::string Referencia;
    bool AceitaDecimais = false;
    Currency QtdMultipla;
    TPedidoDeCompraItem* PedidoDeCompraItem() const { return FPedidoDeCompraItem; }
    // Keeps pItem's order with it; the item is the order's first.
    void SetPedidoDeCompra(std::unique_ptr<TPedidoDeCompra> pPedido);
    // The purchase-order item key: order branch and number (padded by the order) and item number.
    void PreenchePedidoDeCompraItem(const std::string& pFilial, const std::string& pNumeroPedido, int pNumeroItem);

    // "A", "C", "D", "F", "O", "E", "N", "P".
    std::string getSituacaoStr() const;
    // A letter outside the table leaves the status unchanged.
    void SetSituacaoSeparacaoStr(const std::string& pSituacao);
    // Key, quantities, status, delivery type, reference, version, time, a copy of the DAV item and the
    // purchase-order item key; the manifest stays the clone's own empty one.
    std::unique_ptr<TSeparacao> Clone() const;
    // The quantity messages, each ending in CR LF; empty when valid.
    std::string validar() const;

private:
    std::string ValidaQuantidade(Currency q) const;

    TEnumSituacaoSeparacao FSituacaoSeparacao = TEnumSituacaoSeparacao::ssAberto;
    std::shared_ptr<TOrcamentoItem> FItemOrcamento;
    std::unique_ptr<TRomaneio> FRomaneio;
    std::unique_ptr<TPedidoDeCompra> FPedidoDeCompra;
    TPedidoDeCompraItem* FPedidoDeCompraItem = nullptr;
};
