#pragma once

#include "fiscal/paf/blocox/KVUProdutoServicoBlocoX.h"
#include "platform/rtl/TDateTime.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVUReducaoZ.h"

#include <memory>
#include <string>

using TListaReducaoZ = TKorvelList<TReducaoZ>;

// What the Bloco X documents read of the back-office database, on the DAO's connection. Every list is new
// and belongs to the caller.
class TBlocoXDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // The reduction of the key with its totalisers; none: "Redução Z não localizado.".
    std::unique_ptr<TListaReducaoZ> LoadListReducaoZ(const std::string& pFilial, const std::string& pNumEcf,
                                                     int pCNT_RZ, int pCNT_RO);
    // None: "Totalizadores da Redução Z não localizado.".
    std::unique_ptr<TListaReducaoZTotalizador>
    LoadListReducaoZTotalizador(const std::string& pFilial, const std::string& pNumEcf, int pCNT_RZ, int pCNT_RO);
    // The goods and services sold in coupons of the ECF under the restart counter on the day, one record
    // per product and tax; pCNT_RZ is not used.
    std::unique_ptr<TListaProdutoServicoBlocoX> LoadListProdutosServicos(const std::string& pFilial,
                                                                         const std::string& pNumEcf, int pCNT_RZ,
                                                                         int pCNT_RO, TDateTime pDATOPE);
    // The active goods of the branch with a balance in the stock at the date, with the month's purchases.
    std::unique_ptr<TListaProdutoServicoBlocoX> LoadListEstoqueProdutosServicos(const std::string& pFilial,
                                                                                int pEstoque, TDateTime pDataEstoque);
};
