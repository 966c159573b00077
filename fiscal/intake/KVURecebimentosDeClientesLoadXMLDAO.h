#pragma once

#include "fiscal/intake/KVURecebimentosDeClientesLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The customer receipts of one "RecebimentosDeClientes" element of the checkout's document, one per
// "Recebimento", of the class that cuts the key of its kind. It reads the element only and opens no query;
// neither the element nor the transaction is its own, and the element's document must outlive it.
class TRecebimentosDeClientesLoadXMLDAO final : public TRecebimentosDeClientesLoadDAO {
public:
    TRecebimentosDeClientesLoadXMLDAO(TTransacao* pTransacao,
                                      IXMLRecebimentosDeClientesType* pXMLRecebimentosDeClientes);

    // A new list on every call. A kind without a class raises "Tipo de Recebimento não implementado.", a value
    // that does not convert its converter's error; no list then.
    std::unique_ptr<TListaObjetos<TRecebimentoDeCliente>> newRecebimento() override;

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

private:
    IXMLRecebimentosDeClientesType* FXmlRecebimentosDeClientes;
    [[maybe_unused]] TTransacao* FTransacao;
};
