#pragma once

#include "fiscal/paf/services/KVUTabelaIndiceTecnicoProducao.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>

// Reads the technical production index (KV_ITP) with its products, inputs and units.
class TTabelaIndiceTecnicoProducaoDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // Every input of every own product, by product description and reference, then input description and
    // reference; an empty list when there is none. The list belongs to the caller.
    std::unique_ptr<TKorvelList<TTabelaIndiceTecnicoProducao>> LoadListTabelaIndiceTecnicoProducao();
};
