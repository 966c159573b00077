#pragma once

#include "fiscal/middleware/KVUControles.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <memory>

// The one row of controles; works in the caller's transaction and never ends it.
class TControlesDAO : public TSaveDAO {
public:
    explicit TControlesDAO(TTransacaoBancoDAO* pTransacao);

    TTransacaoBancoDAO* Transacao = nullptr; // not owned

    // With pBloqueia the row stays locked until the caller's transaction ends.
    std::unique_ptr<TControles> GetControles(bool pBloqueia);
    // The zero date is stored as NULL.
    void AtualizaDataStatus(const TControles& pControles);
    void UpdUltimaAtualizacaoNFSe(const TControles& pControles);

private:
    void GravaData(const char* pColuna, TDateTime pData);
};
