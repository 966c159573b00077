#pragma once

#include "platform/db/TDbQuery.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVURecebimento.h"

#include <memory>

class TDocEmitido;

// The instalments of an issued document (KV_REC) for the document reader.
class TRecebimentoDAO : public TLojaneDAO {
public:
    explicit TRecebimentoDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // The document's instalments, in the order the database gives them, each pointing at pDocEmitido; an empty
    // list when there are none, never null.
    std::unique_ptr<TListaRecebimento> CarregaRecebimentos(TDocEmitido* pDocEmitido);
};

namespace recebimentodao {

// The record of the current KV_REC row by the mapping both instalment readers share: key, numbers, values,
// operator, card instalment, cheque and plan. The document and AVISTA are left to the reader.
std::unique_ptr<TRecebimento> NovoRecebimento(TDbQuery& q);

} // namespace recebimentodao
