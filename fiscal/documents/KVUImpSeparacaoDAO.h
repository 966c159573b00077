#pragma once

#include "fiscal/documents/KVUImpSeparacao.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <vector>

// The goods separations of the import table TI_SEP, inside the caller's transaction; database errors reach the caller.
class TImpSeparacaoDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // The pending rows, oldest first; possibly none.
    std::vector<std::unique_ptr<TImpSeparacao>> ConsultaPendentes();
    // The outcome of the row, when it is still pending.
    void PersisteRegistro(const TImpSeparacao& pImpSeparacao);
    // Deletes the rows imported successfully more than pDiaLimite days ago.
    void ExcluiRegistrosImportados(int pDiaLimite);
};
