#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <vector>

class TDbConnection;

// The lost sales typed at the counter: the product asked for, the customer and the new KV_VPE row.
class TdmVendPerd {
public:
    TdmVendPerd();

    // The product cell (TV_IPR_FAST) of a reference, the customer (KV_CLI) and the new row of KV_VPE, written
    // by upVendas with cached updates.
    TDbDataSet qrDinProduto, qrDinCliente, qrVendas;
    TKORVELUpdateSQL upVendas;

    // The queries on pConexao (the main window's DBGeral).
    void Liga(TDbConnection& pConexao);
    void AbreProduto(const std::string& pReferencia);
    void AbreCliente(const std::string& pFilCli, const std::string& pCodCli);
    // The consumer-sale customer of the settings, with VC_FILCLI and VC_CODCLI.
    void AbreClientePadrao();
    // No row: serves to append the new one.
    void AbreVendas();
    void Fecha();
    std::vector<TDataSet*> DataSets() { return {&qrDinProduto, &qrDinCliente, &qrVendas}; }
};

TdmVendPerd& dmVendPerd();
