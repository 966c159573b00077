#pragma once

#include "fiscal/documents/KVUImpInventario.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <vector>

// The stock counts of the import table TI_INV, inside the caller's transaction; database errors reach the caller.
class TImpInventarioDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // The pending rows, oldest first; possibly none.
    std::vector<std::unique_ptr<TImpInventario>> ConsultaPendentes();
    // The outcome of the row, when it is still pending.
    void PersisteRegistro(const TImpInventario& pImpInventario);
    // Deletes the rows imported successfully more than pDiaLimite days ago.
    void ExcluiRegistrosImportados(int pDiaLimite);
};
