#pragma once

#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TFormula;

// Stored formulas of the back office.
class TFormulaDAO : public TLojaneDAO {
public:
    explicit TFormulaDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // The named query of KV_QRY with that key, or none.
    std::unique_ptr<TFormula> GetFormula(const std::string& pChave);
};
