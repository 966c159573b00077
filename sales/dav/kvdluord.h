#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TDbConnection;

// One column of the profitability grid: its field, title, width, the SQL that computes it and the level of the
// query where it is computed (a level reads the columns of the levels below it).
struct TColunaLucratividade {
    const char* Campo;
    const char* Titulo;
    int Largura;
    const char* Formula;
    int Nivel;
};

// The grid's columns in their order on screen.
const std::vector<TColunaLucratividade>& ColunasLucratividade();

// The average term in days of a DAV's payments, weighted by value, each step rounded (half to even) at
// 4 decimals: the entry, the second due date and the further installments every pPeriodo days.
double CalculaPrazoMedio(int pPeriodo, int pQtdPar, TDateTime pDatPri, double pSinal, TDateTime pDatSeg, double pVlrPar,
                         double pVlrTot, TDateTime pAgora);

// The queries of the profitability view, on the main window's DBGeral.
class TdmLucratividade {
public:
    TdmLucratividade();

    TDbDataSet qrDinLuc, qrDinBusca, qr_dfil;

    void Liga(TDbConnection& pConexao);
    // The items of the DAV that are not cancelled, by ORDITE, with the grid's columns.
    void AbreLucratividade(const std::string& pFilialTrabalho, const std::string& pCodFil, const std::string& pTipPed,
                           const std::string& pNumPed, double pPrazoMedio);
    std::vector<TDataSet*> DataSets() { return {&qrDinLuc, &qrDinBusca, &qr_dfil}; }
};

TdmLucratividade& dmLucratividade();
