#pragma once

#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TPlanoDePagamento;

// Payment plans of the back office (KV_PLA).
class TPlanoPagamentoDAO : public TLojaneDAO {
public:
    explicit TPlanoPagamentoDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // pChave is the branch (3 characters) followed by the code, both as stored; raises when there is no such plan.
    std::unique_ptr<TPlanoDePagamento> carregaPlanoPagamento(const std::string& pChave);
};
