#pragma once

#include "fiscal/documents/KVUImpRomaneio.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <vector>

// The delivery manifests of the import table TI_ROM, inside the caller's transaction; database errors reach the caller.
class TImpRomaneioDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // The pending rows, oldest first; possibly none.
    std::vector<std::unique_ptr<TImpRomaneio>> ConsultaPendentes();
    // The outcome of the row, when it is still pending.
    void PersisteRegistro(const TImpRomaneio& pImpRomaneio);
    // Deletes the rows imported successfully more than pDiaLimite days ago.
    void ExcluiRegistrosImportados(int pDiaLimite);
};
