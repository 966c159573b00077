#pragma once

#include "fiscal/intake/KVUDevolucaoLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The return of goods of one "Cancelamento" element of the checkout's document, with its lines. It reads the
// element only and opens no query; neither the element nor the transaction is its own, and the element's
// document must outlive it.
class TDevolucaoLoadXMLDAO final : public TDevolucaoLoadDAO {
public:
    TDevolucaoLoadXMLDAO(TTransacao* pTransacao, IXMLCancelamentoType* pXmlDevolucao);

    // A new return on every call, with a trading partner of its own. A value that does not convert raises its
    // converter's error; no return then.
    std::unique_ptr<TDevolucao> NewDevolucao() override;
    // A new line of the item, appended to pDevolucao, which owns it.
    TDevolucaoItem* NewItemDevolucao(IXMLCancelamentoDevolucaoItemType* pXMLItemDevolucao, TDevolucao* pDevolucao);

    // Raise: the loader reads one element, not rows, and knows no shipment notes.
    TDevolucaoItem* NewItemDevolucao(TDevolucao* pDevolucao) override;
    std::unique_ptr<TKorvelList<TDevolucao>> GetRemessasVinculadas(const std::string& pCodFil,
                                                                   const std::string& pSequen) override;
    void CarregaLista() override;

private:
    IXMLCancelamentoType* FXmlDevolucao;
    [[maybe_unused]] TTransacao* FTransacao;
};
