#pragma once

#include "fiscal/paf/blocox/KVUReducaoZTotalizadorLoadDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <memory>
#include <string>

// The totalisers of one reduction Z (KV_ECF), other than cancellations, discounts and surcharges, loaded
// on the transaction's connection while it is made. The records stay in List until the caller takes them.
class TReducaoZTotalizadorLoadQueryDAO final : public TReducaoZTotalizadorLoadDAO {
public:
    TReducaoZTotalizadorLoadQueryDAO(TTransacaoBancoDAO* pTransacao, const std::string& pFilial,
                                     const std::string& pNumEcf, int pCNT_RZ, int pCNT_RO);

    void AbreQuery() override;
    void CarregaLista() override;
    std::string GetChaveAtual() override;
    std::unique_ptr<TReducaoZTotalizador> newReducaoZTotalizador() override;

private:
    std::string FFilial;
    std::string FNumEcf;
    int FCNT_RZ;
    int FCNT_RO;
};
