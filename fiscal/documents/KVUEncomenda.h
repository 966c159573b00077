#pragma once

#include "fiscal/documents/KVUPedidoDeCompra.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUOrcamentoItem.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// A supplier order (KV_IVEXIPE): a DAV item, the purchase-order item that will supply it, the quantity ordered.
class TEncomenda : public TKorvelObject {
public:
    explicit TEncomenda(const std::string& pChave = std::string());
    ~TEncomenda() override;

    const std::string& Filial() const { return FFilial; }
    // Trimmed, left-padded with "0" to 3.
    void SetFilial(const std::string& Value);
    const std::string& Sequen() const { return FSequen; }
    // Trimmed, left-padded with blanks to 10; a blank value stays empty.
    void SetSequen(const std::string& Value);
    double QtdEncomenda = 0;
    TEnumSituacaoEncomenda SituacaoEncomenda = TEnumSituacaoEncomenda::seAEncomendar;
    TDateTime DataInclusao;
    TDateTime DataAlteracao;

    // The DAV item, shared with whoever handed it in; assigning one lets go of the one held before.
    const std::shared_ptr<TOrcamentoItem>& ItemOrcamento() const { return FItemOrcamento; }
    void SetItemOrcamento(std::shared_ptr<TOrcamentoItem> Value) { FItemOrcamento = std::move(Value); }
    // The supplying purchase-order item: the record's own empty one until another is set (not owned).
    TPedidoDeCompraItem* PedidoDeCompraItem() const { return FPedidoDeCompraItem; }
    void SetPedidoDeCompraItem(TPedidoDeCompraItem* Value) { FPedidoDeCompraItem = Value ? Value : FItemProprio; }

    // "A", "C", "E", "R".
    std::string getSituacaoEncomendaStr() const;
    // A letter outside the table leaves the status unchanged.
    void SetSituacaoEncomenda(const std::string& pSituacao);
    // Key, quantity, DAV item (the same one), status and dates; not the purchase-order item.
    std::unique_ptr<TEncomenda> Clone() const;

private:
    std::string FFilial;
    std::string FSequen;
    std::shared_ptr<TOrcamentoItem> FItemOrcamento;
    std::unique_ptr<TPedidoDeCompra> FPedidoProprio;
    TPedidoDeCompraItem* FItemProprio = nullptr;
    TPedidoDeCompraItem* FPedidoDeCompraItem = nullptr;
};
