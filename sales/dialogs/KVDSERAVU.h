#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>
#include <vector>

class TDbConnection;

// The standalone sale of an additional service (a KV_SAV row marked by CODAVU), the services that may be sold
// on their own and the customer check.
class TdmSERAVU {
public:
    TdmSERAVU();

    // qr_ServicoAdicional: the sale of a standalone code with its customer, its boleto texts and three blank
    // texts, written by up_ServicoAdicional with cached updates (key CODFIL + SEQUEN).
    TDbDataSet qr_ServicoAdicional, qr_TDSAD, qr_Cliente;
    TKORVELUpdateSQL up_ServicoAdicional;

    void Liga(TDbConnection& pConexao);
    // An empty code opens no row.
    void AbreServico(const std::string& pCodigoAvulso);
    void AbreServicos();
    // The customer with VENDA, the consumer-sale customer of the settings (branch + code).
    void AbreCliente(const std::string& pFilCli, const std::string& pCodCli);
    void Fecha();
    std::vector<TDataSet*> DataSets() { return {&qr_ServicoAdicional, &qr_TDSAD, &qr_Cliente}; }
};

TdmSERAVU& dmSERAVU();
