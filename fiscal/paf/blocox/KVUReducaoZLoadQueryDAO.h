#pragma once

#include "fiscal/intake/KVUReducaoZLoadDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <memory>
#include <string>

// The reduction Z of a branch, ECF, CRZ and CRO (TR_ECF) with its totalisers, loaded on the transaction's
// connection while it is made. The records stay in List until the caller takes them.
class TReducaoZLoadQueryDAO final : public TReducaoZLoadDAO {
public:
    TReducaoZLoadQueryDAO(TTransacaoBancoDAO* pTransacao, const std::string& pFilial, const std::string& pNumEcf,
                          int pCNT_RZ, int pCNT_RO);

    void AbreQuery() override;
    void CarregaLista() override;
    // Branch, ECF, CRZ and CRO of the row, the counters as six digits.
    std::string GetChaveAtual() override;
    std::unique_ptr<TReducaoZ> newReducaoZ() override;

private:
    TTransacaoBancoDAO* FTransacao;
    std::string FFilial;
    std::string FNumEcf;
    int FCNT_RZ;
    int FCNT_RO;
};

// The key of a reduction Z as the database loaders build it.
std::string ChaveReducaoZBlocoX(const std::string& pFilial, const std::string& pNumEcf, int pCNT_RZ, int pCNT_RO);
