#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"
#include "shared/domain/KVUECF.h"

#include <string>

// The fiscal printers of TD_ECF as TECF records: the one of a branch and number, or, with a blank branch,
// every printer whose serial holds none of "-", "/", ":".
class TEcfLoadDAO : public TListDAO<TECF> {
public:
    std::string Filial;
    std::string Numecf;

    void CarregaLista() override;

protected:
    TEcfLoadDAO(const std::string& pFilial, const std::string& pNumecf);
};

// Loaded, on the transaction's connection, while it is made.
class TECFLoadQueryDAO final : public TEcfLoadDAO {
public:
    TECFLoadQueryDAO(const std::string& pFilial, TTransacaoBancoDAO* pTransacao, const std::string& pNumecf);

    TDbQuery* GetQuery() const noexcept { return Query.get(); }
    void AbreQuery() override;
};
