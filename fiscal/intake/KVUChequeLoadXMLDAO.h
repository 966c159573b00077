#pragma once

#include "fiscal/intake/KVUChequeLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

#include <memory>

// The cheques that a cheque withdrawal takes out of the till, from the "RetiradaDeCheques" element of the
// checkout's document and from the transaction. It reads the element only and opens no query; neither the
// element nor the transaction is its own, and the element's document must outlive it.
class TChequeLoadXMLDAO final : public TChequeLoadDAO {
public:
    TChequeLoadXMLDAO(TTransacao* pTransacao, IXMLRetiradaDeChequesType* pXmlCheques);

    // A new list on every call. Each cheque points to the transaction's user and participant and owns its two
    // new holders. A value that does not convert raises its converter's error; no list then.
    std::unique_ptr<TKorvelList<TCheque>> NewCheques() override;

    // Raise: the loader reads one element as a whole.
    std::unique_ptr<TCheque> NewCheque() override;
    void CarregaLista() override;

private:
    IXMLRetiradaDeChequesType* FXmlCheques;
    TTransacao* FTransacao;
};
