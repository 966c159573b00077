#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

// The criteria of a gift-list search as the dialog collects them; blank texts add no condition.
struct TCriteriosLista {
    bool Cliente = false;
    std::string FilCli, CodCli;
    std::string ListaInicia, ListaContem;
    // 0 all, 1 open, 2 cancelled.
    int Situacao = 0;
    // Conditions of the validity ranges, joined by OR.
    std::vector<std::string> Validade;
};

// The gift lists (KV_LIS), their customers and their open items with balances, on the general connection.
class TdmAchaLis {
public:
    TdmAchaLis();

    TDbDataSet qrDin_Lista, qr_Cliente, qrDin_ListaItens;

    void MontaLista(const TCriteriosLista& pCriterios);
    void AbreCliente(const std::string& pFilCli, const std::string& pCodCli);
    // The open items of one list with QTD, the quantity to take, set to the default quantity.
    void AbreItens(const std::string& pCodFil, const std::string& pSequen, const std::string& pQuantidade);
    std::vector<TDataSet*> DataSets() { return {&qrDin_Lista, &qr_Cliente, &qrDin_ListaItens}; }
};

TdmAchaLis& dmAchaLis();
