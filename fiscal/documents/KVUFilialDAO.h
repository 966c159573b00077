#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TFilial;

// The company's active branches (TD_FIL) that have their own partner record.
class TFilialDAO : public TLojaneDAO {
public:
    explicit TFilialDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // Every active branch, or only the one of pCnpj when it is not empty; by branch code.
    std::unique_ptr<TKorvelList<TFilial>> GetListaFiliaisAtivas(const std::string& pCnpj);
};
