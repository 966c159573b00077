#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVUFrete.h"

#include <memory>
#include <string>

// The transported volumes of the import declarations (KV_VOT). Statements run in the caller's transaction.
class TFreteDAO : public TLojaneDAO {
public:
    explicit TFreteDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // The declaration's volumes, each with a declaration record of its own under pFilOip, pSeqOip; null (not
    // an empty list) when there are none.
    std::unique_ptr<TKorvelList<TVolume>> carregaVolumesDI(const std::string& pFilOip, const std::string& pSeqOip);
    bool ExistePKVolume(const std::string& pCodfil, const std::string& pSequen);
    // FILOIP and SEQOIP from the volume's declaration, NULL without one.
    void InsereVolume(const TVolume& pVolume);
    void AtualizaVolume(const TVolume& pVolume);
};
