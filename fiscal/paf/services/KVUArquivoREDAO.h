#pragma once

#include "fiscal/paf/services/KVURequisicaoExternaPAF.h"
#include "platform/rtl/TDateTime.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>
#include <vector>

using TListaRequisicaoExternaPAF = std::vector<std::unique_ptr<TRequisicaoExternaPAF>>;

// Reads the external requests of the RE file.
class TArquivoREDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // The DAV and pre-sale items of the branch with a request number, and the logged removals of such
    // items, issued from pDataInicial to the end of pDataFinal's day, by request number. A state outside
    // the mapped letters raises the invalid-enumerator error. The list belongs to the caller.
    std::unique_ptr<TListaRequisicaoExternaPAF> LoadListRequisicaoExterna(const std::string& pFilial,
                                                                          TDateTime pDataInicial, TDateTime pDataFinal);
};
