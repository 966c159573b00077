#pragma once

#include "fiscal/paf/services/KVUTabelaIndiceTecnicoProducao.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"

#include <functional>
#include <memory>

// Reads the technical production index (KV_ITP) with its products, inputs and units.
class TTabelaIndiceTecnicoProducaoDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // Every input of every own product, by product description and reference, then input description and
    // reference; an empty list when there is none. The list belongs to the caller.
    std::unique_ptr<TKorvelList<TTabelaIndiceTecnicoProducao>> LoadListTabelaIndiceTecnicoProducao();
    // The same rows in the same order, handed to pLeitor one at a time in one record that each row overwrites,
    // so that a long index never sits in memory as records.
    void PercorreTabelaIndiceTecnicoProducao(const std::function<void(const TTabelaIndiceTecnicoProducao&)>& pLeitor);
};
