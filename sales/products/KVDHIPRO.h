#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TDbConnection;

// The grade cell the history is about.
struct TChaveHistorico {
    std::string FILMAT, CODMAT, CODCOR, CODTAM;
};

// What the chart queries are asked for: one branch or every one (empty), one stock type or all (-1), the
// presentation (0 monthly, 1 weekly, 2 daily) and the period up to its end.
struct TOpcoesGrafico {
    std::string Filial;
    int Estoque = -1;
    int Apresentacao = 0;
    TDateTime Inicio, Fim;
};

// The data module of the product history: the product, each page's query, the chart and turnover queries, the
// branches and stock types.
class TDmhispro {
public:
    explicit TDmhispro(TDbConnection* pConexao = nullptr);

    // The product of a reference; false when there is none.
    bool AbreProduto(const std::string& pReferencia);
    TChaveHistorico Chave();

    void AbreVenda(const TChaveHistorico& pChave);
    void AbreCompras(const TChaveHistorico& pChave, TDateTime pInicio, TDateTime pFim);
    void AbreConcor(const TChaveHistorico& pChave);
    void AbreTLPre(const TChaveHistorico& pChave, TDateTime pInicio, TDateTime pFim);
    void AbreTLProTLGra(const TChaveHistorico& pChave, TDateTime pInicio, TDateTime pFim);
    // CALCULACUSTOMEDIO of the cell in every branch of Filiais, in one transaction of pConexao; an error rolls back
    // and goes on to the caller.
    void RecalculaCustoMedio(TDbConnection& pConexao, const TChaveHistorico& pChave);
    void AbreCustoMedio(const std::string& pFilial, const TChaveHistorico& pChave, TDateTime pInicio, TDateTime pFim,
                        bool pConsolidado);
    // The chart query qrDin_Grafico and the turnover query qrDin_Giro, one row per period.
    void MontaGraficos(const TChaveHistorico& pChave, const TOpcoesGrafico& pOpcoes);
    void FechaConsultas();

    TDbConnection* Conexao;
    TDbDataSet Produto, Venda, TLPre, TLProTLGra, Compras, Concor, qrDin_Saldo, qrDin_CusMed, qrDin_Grafico, qrDin_Giro,
        Filiais, qr_Estoques, qrKit;

    std::vector<TDataSet*> DataSets() {
        return {&Produto,      &Venda,         &TLPre,      &TLProTLGra, &Compras,     &Concor, &qrDin_Saldo,
                &qrDin_CusMed, &qrDin_Grafico, &qrDin_Giro, &Filiais,    &qr_Estoques, &qrKit};
    }
};

TDmhispro& Dmhispro();
void RegistraModuloHisPro();
