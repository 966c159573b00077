#pragma once

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUListDAO.h"
#include "platform/rtl/Exception.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

KORVEL_EXCEPTION_CLASS(EInvalidCast, Exception);

// Reads the stored middleware configurations (configuracao), keyed by cfg_id. A row without a document
// is skipped; a document that is not JSON reads as defaults. The caller takes the list with LiberaLista.
class TCfgMiddlewareLoadDAO : public TListDAO<TCfgMiddleware> {
public:
    explicit TCfgMiddlewareLoadDAO(TTransacaoBancoDAO* pTransacao);

    void AbreQuery() override;
    void CarregaLista() override;
};
