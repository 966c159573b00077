#pragma once

#include "fiscal/intake/KVUContaCorrenteLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The current-account movement of one "ContaCorrente" element of the checkout's operation, of a deposit,
// withdrawal, bonus redemption or voucher refund. It reads the element and the transaction only and opens
// no query; neither is its own, and the element's document must outlive it.
class TContaCorrenteLoadXMLDAO final : public TContaCorrenteLoadDAO {
public:
    TContaCorrenteLoadXMLDAO(TTransacao* pTransacao, IXMLContaCorrenteType* pXmlContaCorrente);

    // A new movement on every call, pointing to the transaction's user and participant and owning a new
    // holder. A transaction of another type raises "Tipo de operação para C/C inválido [NewContaCorrente] ",
    // a value that does not convert its converter's error; no movement then.
    std::unique_ptr<TContaCorrente> NewContaCorrente() override;

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

private:
    IXMLContaCorrenteType* FXmlContaCorrente;
    TTransacao* FTransacao;
};
