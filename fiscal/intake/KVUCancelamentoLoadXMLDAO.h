#pragma once

#include "fiscal/intake/KVUCancelamentoLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUEndereco.h"
#include "shared/domain/KVUTransacao.h"

#include <memory>

// The cancellation of one "Cancelamento" element of the checkout's document. It reads the element and the
// transaction only and opens no query; neither is its own, and the element's document must outlive it.
class TCancelamentoLoadXMLDAO final : public TCancelamentoLoadDAO {
public:
    TCancelamentoLoadXMLDAO(TTransacao* pTransacao, IXMLCancelamentoType* pXmlCancelamento);

    // A new cancellation on every call, with a participant, user and bonus of its own. A cancelled
    // transaction type outside its table raises EEnumeradorInvalido, a value that does not convert its
    // converter's error; no cancellation then.
    std::unique_ptr<TCancelamento> newCancelamento() override;

    // The address of a cancellation (and of a return): key, telephone and the checkout's keys of partner and
    // address.
    static std::unique_ptr<TEndereco> NewEndereco(IXMLCancelamentoType* pXml);

    // Raises: the loader reads one element, not rows.
    void CarregaLista() override;

private:
    IXMLCancelamentoType* FXmlCancelamento;
    TTransacao* FTransacao;
};
