#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <string>
#include <vector>

class TDbConnection;

// What the batch dialog filters by; an empty text is no filter.
struct TFiltroLote {
    std::string Referencia, FilFor, CodFor, NumLot, Serie, SubSerie, NumNota;
    bool Validade = false;
    TDateTime Inicial, Final;
    bool SomenteSaldoPositivo = true, LotesInativos = false;
    int Ordem = 0;
};

// The data module of the batch search: the cell's batches of a number, the dialog's search, the balance of a batch,
// the descriptions of a reference and a supplier's names.
class TdmAchaLot {
public:
    explicit TdmAchaLot(TDbConnection* pConexao = nullptr);

    // The active batches numbered pNumLot of the cell that keeps the stock of the given one.
    void AbreLotesCelula(const std::string& pFilMat, const std::string& pCodMat, const std::string& pCodCor,
                         const std::string& pCodTam, const std::string& pNumLot);
    // REFPRO of the given cell; empty when there is none.
    std::string ReferenciaCelula(const std::string& pFilMat, const std::string& pCodMat, const std::string& pCodCor,
                                 const std::string& pCodTam);
    void AbreLotes(const TFiltroLote& pFiltro);
    void AbreSaldo(const std::string& pFilLot, const std::string& pSeqLot);
    // The descriptions of the cell that keeps the stock of the reference's; false when there is none.
    bool AbreReferencia(const std::string& pReferencia);
    bool AbreFornecedor(const std::string& pFilCli, const std::string& pCodCli);

    TDbConnection* Conexao;
    TDbDataSet qrLotesCelula, qrCelula, qrLotes, qrSaldo, qrReferencia, qrFornecedor;

    std::vector<TDataSet*> DataSets() {
        return {&qrLotesCelula, &qrCelula, &qrLotes, &qrSaldo, &qrReferencia, &qrFornecedor};
    }
};

TdmAchaLot& dmAchaLot();
void RegistraModuloAchaLot();
