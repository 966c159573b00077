#pragma once

#include "fiscal/documents/KVUEncomenda.h"
#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>

class TDbQuery;

// The supplier orders of DAV items (KV_IVEXIPE, the DAV item under CODFIL, TIPPED, NUMPED, NUMITE). Statements
// run in the caller's transaction, which it never starts or ends.
class TEncomendaDAO : public TLojaneDAO {
public:
    explicit TEncomendaDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // The supplier order of the DAV item, which becomes its ItemOrcamento; without a row its values are empty
    // or zero (branch "000").
    std::unique_ptr<TEncomenda> carregaEncomenda(const std::shared_ptr<TOrcamentoItem>& pItemOrcamento);
    // The supplier orders the purchase-order item serves, each referring to it; possibly none.
    std::unique_ptr<TKorvelList<TEncomenda>> carregaEncomenda(TPedidoDeCompraItem& pPedidoDeCompraItem);
    // In memory: the supplier order of the split-off DAV item, pNovaQTD taken from the old one; nothing is written.
    std::unique_ptr<TEncomenda> criaEncomenda(TEncomenda& pEncomendaOld,
                                              const std::shared_ptr<TOrcamentoItem>& pItemOrcamento,
                                              TPedidoDeCompraItem* pPedidoDeCompraItem, Currency pNovaQTD);
    // The old row copied under the new record's key and values; failures come back as tfErro, also logged.
    void InsereEncomenda(TEncomenda& pEncomendaOld, TEncomenda& pEncomendaNew, TRetorno& result);
    void updateEncomenda(TEncomenda& pEncomenda, TRetorno& ret);

private:
    std::unique_ptr<TEncomenda> MontaEncomenda(TDbQuery& pQuery);
};
