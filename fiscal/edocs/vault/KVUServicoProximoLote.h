#pragma once

#include "fiscal/middleware/KVUNumeroLoteDAO.h"
#include "fiscal/middleware/KVUServicoMiddleware.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// The next batch number per document model, branch and series (numerolote), always on a connection
// of its own. Serialised in the process by one lock, across processes by the row update.
class TServicoProximoLote : public TServicoMiddleware {
public:
    explicit TServicoProximoLote(TIniGuardaLocal* pGuardaLocal);
    // Refused: the batch reservation commits on its own connection only.
    TServicoProximoLote(TConexaoMiddlewareBancoDAO* pDB, TIniGuardaLocal* pGuardaLocal);
    ~TServicoProximoLote() override;

    // Branch and series as given; the first number of a key is 1.
    int GetNumeroLote(TEnumModeloDocumento pModeloFiscal, const std::string& pCodfil, const std::string& pCodser);

private:
    std::unique_ptr<TNumeroLoteDAO> FNumeroLoteDAO;
};
