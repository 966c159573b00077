#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

class TDbConnection;

// What the grade finders need to price a product's cells: the product, the stock branch, the price table, the
// DAV's payment plan and where the balance comes from (the external stock view when VLDESTEXT is on).
struct TParametrosGrade {
    std::string FILMAT, CODMAT, CODFIL, FILPRE, FILPGT, CODPGT;
    int CODPRE = 0;
    bool VLDESTEXT = false;
};

// A size of a product's grade in display order: its name, code and package factor.
struct TTamanhoGrade {
    std::string ITESUB, CODTAM;
    double FATCON = 1;
};

// The cells a typed code names: grade reference, basic reference (one row per product, "<...>" and -9 unless
// the product has exactly one cell), EAN and product code. Without the auxiliary product of KV_CFG when asked.
void MontaBuscaGrade(TDbDataSet& pQuery, const std::string& pCodigo, bool pSemAuxiliar);
// Reads the product's sizes (TV_IPR, by ORDSUB) into pQuery and answers them.
std::vector<TTamanhoGrade> LeTamanhosGrade(TDbDataSet& pQuery, const std::string& FILMAT, const std::string& CODMAT);
// One row per cell of the product: price, promotion, balance (in packages for a packaged size) and picture.
// With pMatriz the active cells only, with their colour position ORDDIV.
void MontaConsultaGrade(TDbDataSet& pQuery, const TParametrosGrade& pGrade, bool pMatriz = false);
// The colour-by-size matrix over the active cells: a column "T_" + size per size, holding the price-and-balance
// text of the cell (pPrecos), or 0 where the colour has the size. Each size name is a quoted identifier and the
// code it compares a bound parameter.
void MontaMatrizGrade(TDbDataSet& pQuery, const TParametrosGrade& pGrade, const std::vector<TTamanhoGrade>& pTamanhos,
                      bool pPrecos);
// The matrix column of a size code.
std::string ColunaTamanho(const std::string& pCodTam);

// The data module of the product finder by code.
class TdmAchaRef {
public:
    explicit TdmAchaRef(TDbConnection* pConexao = nullptr);

    TDbDataSet qrDin_Busca, qrTitulo, qrDin_Consulta, qrDin_Grid;

    std::vector<TDataSet*> DataSets() { return {&qrDin_Busca, &qrTitulo, &qrDin_Consulta, &qrDin_Grid}; }
};

TdmAchaRef& dmAchaRef();
void RegistraModuloAchaRef();
