#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TDbConnection;

// What the movement list is asked for: a grade cell, a branch, a stock type, a period and the sequence
// (0 "Data", 1 "Natureza e Data", 2 "Quantidade e Data").
struct TFiltroHisMov {
    std::string FILMAT, CODMAT, CODCOR, CODTAM, CODFIL;
    int CODMUL = 0;
    TDateTime Inicio, Fim;
    int Ordem = 0;
};

// The data module of the stock movements: the product, the kit test, the movements, the opening balance and the
// company name of the print.
class TDmHisMov {
public:
    explicit TDmHisMov(TDbConnection* pConexao = nullptr);

    // The product of a grade reference; false when there is none.
    bool AbreProduto(const std::string& pReferencia);
    bool EhKit(const std::string& pReferencia);
    // Composes and opens the movements with every value bound.
    void AbreMovimentos(const TFiltroHisMov& pFiltro);
    // The running balance over the open movements in their sequence, from the balance before the first row's day:
    // SALANT the balance before the row, SALATU after it (a row with SITMOV 'C' moves nothing).
    void CalculaSaldos(const TFiltroHisMov& pFiltro);
    // The balance of the cell at the end of the day before pData.
    double SaldoAnterior(const TFiltroHisMov& pFiltro, TDateTime pData);

    TDbDataSet LocalizaGrade, qrKit, qrDin_Estoque, TRMOV, Filial;

    std::vector<TDataSet*> DataSets() { return {&LocalizaGrade, &qrKit, &qrDin_Estoque, &TRMOV, &Filial}; }
};

TDmHisMov& DmHisMov();
void RegistraModuloHisMov();
