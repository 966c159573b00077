#pragma once

#include "platform/rtl/Currency.h"
#include "shared/dao/KVULojaneDAO.h"

#include <memory>
#include <string>

class TContaCorrente;
class TDbQuery;

// Reads back store-credit vouchers (KV_CCC entries of kind "K") of the back office.
class TContaCorrenteDAO : public TLojaneDAO {
public:
    explicit TContaCorrenteDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // The voucher of highest sequence with the document, store-credit kind and value; null when none. The
    // entry owns the user, customer and bearer it is given.
    std::unique_ptr<TContaCorrente> LerContaCorrenteValeCompra(const std::string& pDocumento, int pTipoCCC,
                                                               Currency pValor);

private:
    void CarregaContaCorrente(TDbQuery& pQuery, TContaCorrente& pContaCorrente);
};
