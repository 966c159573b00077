#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

class TDbConnection;

// The additional services sold in DAVs, sales and receipts of third parties, with their change log and the
// value range of the search.
class TdmConsultaServicosAdicionais {
public:
    TdmConsultaServicosAdicionais();

    // qrDin_ConsultaSAV is rebuilt at each search; qr_LogSAV holds the whole log, filtered on the client.
    TDbDataSet qrDin_ConsultaSAV, qr_LogSAV;
    // One row: VALOR1 and VALOR2, the value range "De" and "Até".
    TDataSet qr_ValorSeguro;

    void Liga(TDbConnection& pConexao);
    void AbreValorSeguro();
    void AbreLog();
    void Fecha();
    std::vector<TDataSet*> DataSets() { return {&qrDin_ConsultaSAV, &qr_LogSAV}; }
};

// The standalone service sales.
class TdmConsultaServicosAdicionaisAvulsos {
public:
    TdmConsultaServicosAdicionaisAvulsos();

    TDbDataSet qrDin_ConsultaSERAVU;

    void Liga(TDbConnection& pConexao);
    void Fecha() { qrDin_ConsultaSERAVU.Close(); }
    std::vector<TDataSet*> DataSets() { return {&qrDin_ConsultaSERAVU}; }
};

TdmConsultaServicosAdicionais& dmConsultaServicosAdicionais();
TdmConsultaServicosAdicionaisAvulsos& dmConsultaServicosAdicionaisAvulsos();

// The KV_SAV columns every origin of the queries selects.
const std::vector<std::string>& ColunasServicoAdicional();
