#pragma once

#include "fiscal/documents/KVUImpInventarioItem.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <vector>

// The stock-count items of the import table TI_IIN, inside the caller's transaction; database errors reach the caller.
class TImpInventarioItemDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // The pending rows, oldest first; possibly none.
    std::vector<std::unique_ptr<TImpInventarioItem>> ConsultaPendentes();
    // The outcome of the row, when it is still pending.
    void PersisteRegistro(const TImpInventarioItem& pImpInventarioItem);
    // Deletes the rows imported successfully more than pDiaLimite days ago.
    void ExcluiRegistrosImportados(int pDiaLimite);
};
