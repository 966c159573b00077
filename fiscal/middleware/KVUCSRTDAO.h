#pragma once

#include "fiscal/middleware/KVUCSRT.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <memory>
#include <string>

// The technical-responsible codes per state (csrt); works in the caller's transaction. Codes are stored
// and answered in their enciphered form.
class TCSRTDAO : public TSaveDAO {
public:
    explicit TCSRTDAO(TTransacaoBancoDAO* pTransacao);

    TTransacaoBancoDAO* Transacao = nullptr; // not owned

    std::unique_ptr<TCSRT> LoadCSRT(const std::string& pUF);
    // False for a missing record, without asking the store.
    bool ExisteCSRT(const TCSRT* pCSRT);
    bool ExisteCSRT(const std::string& pUF);
    // Every state when pUF is blank, sorted by state.
    TListaRegistrosCSRT GetCSRT(const std::string& pUF);
    // Inserts the state's row, or updates it when the record's date is later than the stored one.
    void GravaCSRT(const TCSRT* pCSRT);

private:
    static std::unique_ptr<TCSRT> Carrega(TDbQuery& q);
};
