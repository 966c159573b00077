#pragma once

#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUOrcamento.h"
#include "shared/domain/KVUTransacao.h"

#include <memory>

// The DAV or pre-sale of one "DocEmitido" element of the checkout's document, with its items and, for a service
// order, the equipment and the task. It reads the element and the transaction only; neither is its own, and the
// element's document must outlive it. The customer and the addresses that are the transaction participant's
// are the participant's, not the order's.
class TOrcamentoLoadXMLDAO {
public:
    TOrcamentoLoadXMLDAO(TTransacao* pTransacao, IXMLDocEmitidoType* pXmlDocEmitido,
                         IXMLLancamentosFinanceirosType* pXmlLancamentosFinanceiros);

    // A service-order DAV. A "DocEmitido" without an "OS" child raises "XML da Transação não contém tag OS."
    // before anything is built; an empty "OS" loads as an empty service order.
    std::unique_ptr<TOrcamento> NewOrcamentoDavOS();
    // A pre-sale: no equipment, no task.
    std::unique_ptr<TOrcamento> NewOrcamentoPreVenda();

private:
    // The common steps; an item without quantity raises "DAV/OS possui item sem quantidade.".
    std::unique_ptr<TOrcamento> NewOrcamento();
    void LeCliente(TOrcamento& o);
    void LeEnderecos(TOrcamento& o);
    void LeItem(TOrcamento& o, IXMLDocEmitidoItemType* x, int pPosicao);
    void LeEquipamento(TOrcamento& o);
    void LeTarefa(TOrcamento& o);

    TTransacao* FTransacao;
    IXMLDocEmitidoType* FXmlDocEmitido;
    [[maybe_unused]] IXMLLancamentosFinanceirosType* FXmlLancamentosFinanceiros;
};
