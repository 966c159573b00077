#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TDbConnection;

// Sums of the ticked instalments: face values and values corrected to the chosen date.
struct TTotaisSimulacao {
    double Valor = 0, Corrigido = 0;
};

// The ticked rows of pParcelas summed; VALATU taken from the row of pAuxiliar with the same instalment key
// (CODFIL, SEQUEN, NUMPAR, SUBPAR), so that instalments of one due date paired in another order add their own value.
TTotaisSimulacao SomaParcelasMarcadas(TDataSet& pParcelas, TDataSet& pAuxiliar);
// The ticked rows of pParcelas summed with their own VALATU.
TTotaisSimulacao SomaParcelasMarcadas(TDataSet& pParcelas);

// The data module of the receivable simulation, on the main connection "Geral": the customer's name and its open
// instalments with their values corrected to a date. Nothing is written.
class TdmSimulaRec {
public:
    explicit TdmSimulaRec(TDbConnection* pConexao = nullptr);

    TDbDataSet qr_Parceiro, qr_Parcelas, qr_ParcelaAux;

    std::vector<TDataSet*> DataSets() { return {&qr_Parceiro, &qr_Parcelas, &qr_ParcelaAux}; }
    TDbConnection& Conexao();
    void UsaConexao(TDbConnection* pConexao) { conexao_ = pConexao; }

    // The customer's name into qr_Parceiro; false (closed) when there is none.
    bool AbreParceiro(const std::string& pFilCli, const std::string& pCodCli);
    // The open instalments rebuilt for the customer and the date; false (closed) when there is none. Every field
    // but CONSIDERAR is read-only.
    bool AbreParcelas(const std::string& pFilCli, const std::string& pCodCli, TDateTime pData);
    // The totals of the ticked rows of qr_Parcelas: from their own corrected values when they were read for this
    // customer and date, otherwise over qr_ParcelaAux (opened and closed here); the cursor of qr_Parcelas stays.
    TTotaisSimulacao Totaliza(const std::string& pFilCli, const std::string& pCodCli, TDateTime pData);
    // Every box ticked, cleared or turned over; the cursor stays.
    enum class TMarcacao { Inverte, MarcaTodas, DesmarcaTodas };
    void Marca(TMarcacao pMarcacao);
    void Fecha();

private:
    void Monta(TDbDataSet& pQuery, bool pAuxiliar, const std::string& pFilCli, const std::string& pCodCli,
               TDateTime pData);
    TDbConnection* conexao_;
    // What qr_Parcelas was last read for.
    struct {
        std::string FilCli, CodCli;
        TDateTime Data;
    } lidas_;
};

TdmSimulaRec& dmSimulaRec();
void RegistraModuloSimulaRec();
