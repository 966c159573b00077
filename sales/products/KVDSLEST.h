#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TDbConnection;

// An active stock type: the n-th one (from 1) gives the pivot's columns QTDn, RESn, SLDn and LOCn.
struct TEstoqueAtivo {
    int Codigo = 0;
    std::string Descricao;
};

// The grade key of a balance row.
struct TChaveGrade {
    std::string FILMAT, CODMAT, CODCOR, CODTAM;
};

// The data module of the stock balance screen: the stock types, the balance pivot, the product's detail, the
// class captions, the retail price, the promotions and the pending supplier deliveries.
class TdmSalEst {
public:
    explicit TdmSalEst(TDbConnection* pConexao = nullptr);

    // Reopens the stock types and returns the active ones in the table's sequence.
    std::vector<TEstoqueAtivo> AbreEstoques();
    // The pivot with its columns and no row.
    void MontaVazio(const std::vector<TEstoqueAtivo>& pAtivos);
    // The balance at the end of pData from the daily movements (grade references only).
    void MontaDiaPassado(const std::vector<TEstoqueAtivo>& pAtivos, const std::string& pReferencia, TDateTime pData);
    // Today's balance from the balance table, by grade reference, basic reference or EAN.
    void MontaHoje(const std::vector<TEstoqueAtivo>& pAtivos, const std::string& pReferencia, TDateTime pData,
                   bool pKit);
    // True when the first product of the basic reference uses a grade.
    bool ReferenciaBasicaComGrade(const std::string& pReferencia);
    bool EhKit(const std::string& pReferencia);
    void AbreDetalhe(const std::string& pReferencia);
    void AbrePromocoes(const TChaveGrade& pChave);
    double PrecoVarejo(const TChaveGrade& pChave);
    void AbreEntregas(const TChaveGrade& pChave);
    TChaveGrade ChaveAtual();
    // ATUALIZAMOV for every balance row and active type in one transaction of pConexao; any error rolls it back
    // and goes on.
    void RecalculaSaldos(TDbConnection& pConexao, const std::vector<TEstoqueAtivo>& pAtivos);

    TDbConnection* Conexao;
    TDbDataSet qr_Estoques, qrDin_Saldo, Detalhe, qr_CFG, qr_Preco, qrDin_Promocoes, qr_EntregasPendentes, qrRefBas,
        qrKit;

    std::vector<TDataSet*> DataSets() {
        return {&qr_Estoques,          &qr_CFG,   &Detalhe, &qrDin_Saldo, &qr_Preco, &qrDin_Promocoes,
                &qr_EntregasPendentes, &qrRefBas, &qrKit};
    }
};

TdmSalEst& dmSalEst();
void RegistraModuloSalEst();
