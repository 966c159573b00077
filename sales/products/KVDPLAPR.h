#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>

class TDbConnection;

// The terms of one payment plan that its values per product follow.
struct TTermosPlano {
    int PARIDE = 0;      // instalments
    double PRIIDE = 0;   // entry: a percentage of the total, an amount with ENTVLR; -1 and 33/34 split evenly
    double DE1IDE = 0;   // increase over the base price (%)
    bool JURTOT = false; // interest on the total
    bool ENTVLR = false; // PRIIDE is an amount
    int PRAIDE = 0;      // days to the first instalment
};

// One plan's values for a product. Grava is false when the instalment came out negative: the row then keeps
// the values it had.
struct TTotaisPlano {
    bool Grava = false;
    int QtdParcelas = 0;
    double ValorParcela = 0, ValorEntrada = 0;
    TDateTime PrimeiraParcela;
    double Total() const { return ValorParcela * QtdParcelas + ValorEntrada; }
};

// The divisor of an evenly split entry: the instalments with PRIIDE -1, 3 for 33 or 34 over three
// instalments, else 0.
int FazDivide(const TTermosPlano& pPlano, int pParcelas);
// The first entry and the amount the instalments divide.
void CalcJuros(const TTermosPlano& pPlano, double pTotal, double pPrecoPlano, int pParcelas, int pDivisor,
               double& pEntrada, double& pValorDividir);
// A plan's values for base price pBase and plan price pPrecoPlano (0: none), the first due date counted from
// pHoje.
TTotaisPlano CalculeTotaisPlano(const TTermosPlano& pPlano, double pBase, double pPrecoPlano, TDateTime pHoje);

// The filter of the plans a customer of these categories may use (empty: none), in the plans' own columns.
std::string MontaFiltroCategorias(const std::string& C1, const std::string& C2, const std::string& C3);

// The values the DAV screen reads after a calculation; kept until the program ends.
struct TValoresPlanosProduto {
    double ValorAVista = 0; // the entry of the cash plan (CODEXT "0000000001")
    double ValorPlano1 = 0, PercPlano1 = 0, ValorPlano2 = 0, PercPlano2 = 0;
};
TValoresPlanosProduto& ValoresPlanosProduto();

// The data module of the product values per plan: the product row and one row per plan, edited in memory only.
class TdmPlanoseProduto {
public:
    explicit TdmPlanoseProduto(TDbConnection* pConexao = nullptr);

    // Opens qr_Produtos for the grade reference.
    void AbreProduto(const std::string& pRefPro);
    // Opens qr_Plano for the product row's cell, the price table and the login branch.
    void AbrePlanos(const std::string& pFilPre, const std::string& pCodPre, const std::string& pFilLog);
    // Fills the result columns of every plan row from base price pBase (with pSemPrecoPlano every plan price is
    // taken as 0), and the shared values: the plans whose DESPGT equals a title give ValorPlano1/2 when
    // pAtualiza is on; the cash plan's entry gives ValorAVista.
    void CalculaPlanos(bool pAtualiza, bool pUsaBase, double pBase, const std::string& pTitulo1,
                       const std::string& pTitulo2);

    TDbDataSet qr_Produtos, qr_Plano;

    std::vector<TDataSet*> DataSets() { return {&qr_Produtos, &qr_Plano}; }
};

TdmPlanoseProduto& dmPlanoseProduto();
void RegistraModuloPlanoseProduto();
