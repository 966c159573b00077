#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

class TDbConnection;
struct TOrigemLancamento;

// The document whose postings are shown; NUMPAR and SUBPAR may be empty.
struct TDocumentoFinanceiro {
    std::string Origem, CodFil, Sequen, NumPar, SubPar;
};

// The data module of the financial postings of a document, on the main connection "Geral".
class TdmVisualisaLctosFinanceiros {
public:
    explicit TdmVisualisaLctosFinanceiros(TDbConnection* pConexao = nullptr);

    TDbDataSet qrLancamentos, qrObservacao, qrResultados, qrInconsis;

    std::vector<TDataSet*> DataSets() { return {&qrLancamentos, &qrObservacao, &qrResultados, &qrInconsis}; }
    TDbConnection& Conexao();
    // Another connection in place of the main window's (null: the main window's).
    void UsaConexao(TDbConnection* pConexao) { conexao_ = pConexao; }

    // Step 1: the document's postings brought up to date when the cheque-change check passes; every failure is
    // shown and the listing goes on.
    void AtualizaLancamentos(const TDocumentoFinanceiro& pDoc);
    // Step 2: false (the message shown, the query closed) when the document has no postings.
    bool AbreLancamentos(const TDocumentoFinanceiro& pDoc);
    // Steps 3, 4 and 6: the note, the net per account, the count of inconsistent postings.
    void AbreObservacao(const TDocumentoFinanceiro& pDoc);
    void AbreResultados(const TDocumentoFinanceiro& pDoc);
    int ContaInconsistentes(const TDocumentoFinanceiro& pDoc);
    // Step 5: the sums of LANCAMENTO and CONTRALANCAMENTO.
    double TotalLancamento();
    double TotalContraLancamento();
    void Fecha();

private:
    TDbConnection* conexao_;
};

TdmVisualisaLctosFinanceiros& dmVisualisaLctosFinanceiros();
void RegistraModuloVisualisaLctosFinanceiros();
