#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TFormula;
class TSqlAdd;

// Stored formulas of the back office.
class TFormulaDAO : public TLojaneDAO {
public:
    explicit TFormulaDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // The named query of KV_QRY with that key, or none.
    std::unique_ptr<TFormula> GetFormula(const std::string& pChave);
    // True only when exactly one KV_QRY row has that key.
    bool ExisteFormula(const std::string& pChave);
    // Stores the formula where its use keeps it (a named query of KV_QRY or a column of a configuration
    // table); nothing when it is only being validated. Failures come back as tfErro and go to the log.
    TRetorno PersisteFormula(const TFormula& pFormula);

private:
    void MontaSqlFormula(TSqlAdd& pSqlAdd, const TFormula& pFormula);
    void MontaSqlFormulaDiversas(TSqlAdd& pSqlAdd, const TFormula& pFormula);
    void MontaSqlServicoAdicional(TSqlAdd& pSqlAdd, const char* pColuna);
    void MontaSqlContaCorrenteImpressao(TSqlAdd& pSqlAdd);
    void PreencheParametrosFormula(TSqlAdd& pSqlAdd, const TFormula& pFormula);
};
