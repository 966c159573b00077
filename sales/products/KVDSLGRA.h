#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TDbConnection;

// A size of the product's grade that keeps its own balance: one column group of the matrix.
struct TTamanhoSaldoGrade {
    std::string CODITE, NOMEXT;
};

// What the matrix is asked for: the product, the day of the balance, the sub-stock, the retail and wholesale
// tables (branch followed by the table code) and one branch or every active one (empty).
struct TFiltroSaldoGrade {
    std::string FILMAT, CODMAT;
    TDateTime Data;
    int Estoque = 0;
    std::string TabelaVarejo, TabelaAtacado, Filial;
    // a day before the server's today reads the day's closing balance from the movements
    bool DiaPassado = false;
};

// The column names of a size: real balance, retail and wholesale price.
std::string ColunaSaldoGrade(const char* pPrefixo, const std::string& pTamanho);

// The data module of the balance by grade, on the program's connection.
class TdmSaldoGrade {
public:
    explicit TdmSaldoGrade(TDbConnection* pConexao = nullptr);

    // The product by its basic reference (pRefBas not empty) or by its key.
    void AbreProduto(const std::string& pRefBas, const std::string& pFilMat, const std::string& pCodMat);
    // The sizes of the grade, and of them those that keep their own balance.
    std::vector<TTamanhoSaldoGrade> AbreSubDivisoes(int pCodGra);
    // Composes the matrix into qrPesquisa (closed) with every value bound.
    void MontaPesquisa(const std::vector<TTamanhoSaldoGrade>& pTamanhos, const TFiltroSaldoGrade& pFiltro);

    TDbDataSet qrCFG, qrProduto, qrSubDivisoes, qrPesquisa;

    std::vector<TDataSet*> DataSets() { return {&qrCFG, &qrProduto, &qrSubDivisoes, &qrPesquisa}; }
};

TdmSaldoGrade& dmSaldoGrade();
void RegistraModuloSaldoGrade();
