#pragma once

#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVUEstoque.h"

#include <memory>
#include <string>

// Finds the stocks (sub-stocks) of TD_MUL.
class TEstoqueDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // The first stock of that description; raises "Estoque "<description>" não encontrado." when none.
    std::unique_ptr<TEstoque> ConsultaEstoquePelaDescricao(const std::string& pDescricao);
};
