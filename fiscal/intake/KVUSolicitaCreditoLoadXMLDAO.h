#pragma once

#include "fiscal/intake/KVUSolicitaCreditoLoadDAO.h"
#include "fiscal/intake/KVUXMLTransacoes.h"
#include "shared/domain/KVUTransacao.h"

// The credit request of a "SolicitaCredito" element of the checkout's document, given with the call. It
// opens no query; the transaction is not its own.
class TSolicitaCreditoLoadXMLDAO final : public TSolicitaCreditoLoadDAO {
public:
    explicit TSolicitaCreditoLoadXMLDAO(TTransacao* pTransacao);

    // A new request; a value that does not convert raises its converter's error.
    std::unique_ptr<TSolicitaCredito> NewSolicitaCredito(IXMLSolicitaCreditoType* pXmlSolicitaCredito);

    // Raise: the loader is given its element with the call, and reads no rows.
    std::unique_ptr<TSolicitaCredito> NewSolicitaCredito() override;
    void CarregaLista() override;

private:
    [[maybe_unused]] TTransacao* FTransacao;
};
