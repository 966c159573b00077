#pragma once

#include "platform/data/TDbDataSet.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class TDbConnection;
class TDbGrid;

// The queries of the pending balances by nature: the grid row, the cell once per active stock type and the pivot.
class TdmSaldoNatureza {
public:
    explicit TdmSaldoNatureza(TDbConnection* pConexao = nullptr);

    TDbDataSet qr_Item, qr_PrimeiraDimensao, qr_ConsultaFinal;

    std::vector<TDataSet*> DataSets() { return {&qr_Item, &qr_PrimeiraDimensao, &qr_ConsultaFinal}; }
};

TdmSaldoNatureza& dmSaldoNatureza();
void RegistraModuloSaldoNatureza();

// "Saldos": what is still to deliver of a grade cell, by branch and future-delivery nature, one column per active
// stock type.
class TfreSaldoNatureza : public QWidget {
public:
    explicit TfreSaldoNatureza(QWidget* pParent = nullptr, TdmSaldoNatureza* pDm = nullptr);

    // The caller closes the queries first (FechaConsultas).
    void CarregaSaldosNatureza(const std::string& pReferencia);
    void FechaConsultas();

    TdmSaldoNatureza& dm;
    QLabel *lbDesmat, *lbEspmat, *lbRefpro, *lbTransito;
    TDbGrid* gd_Saldos;
};
