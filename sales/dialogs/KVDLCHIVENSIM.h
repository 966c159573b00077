#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>

// The filters of one search of the simplified sales history; empty values put no condition.
struct TFiltroHistVenSim {
    bool Filial = false, Documento = false, Periodo = false, Vendedor = false, Parceiro = false;
    std::string CodFil;
    std::string CodSer, NumEcf, NumNot;
    TDateTime DataIni, DataFim;
    std::string FilVen, CodVen;
    std::string FilCli, CodCli;
    // False: by sale time, the latest first; true: by branch, ECF, series and number.
    bool PorDocumento = false;
};

// The queries of the simplified sales history: the sales, and the items and installments of the current sale.
class TdmHistVenSim {
public:
    explicit TdmHistVenSim(TDbConnection* pConexao);

    TDbConnection& Conexao() { return *conexao_; }

    TDbDataSet qr_Venda, qr_Item, qr_Parcela;

    // Rebuilds qr_Venda for the filters (every value a parameter); the caller opens it.
    void MontaVendas(const TFiltroHistVenSim& pFiltro);
    // The user key of a nickname; empty when there is none.
    std::string CodigoVendedor(const std::string& pApelido);
    void FechaConsultas();

private:
    TDbConnection* conexao_;
};
