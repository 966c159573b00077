#pragma once

#include "platform/db/TDbQuery.h"
#include "platform/rtl/TDateTime.h"

#include <string>

// The customer and installment of one promise.
struct TPromessa {
    std::string FilCli, CodCli;
    // The sale and the installment's number and sub-number.
    std::string CodFil, Sequen, NumPar, SubPar;
    TDateTime DatVen;
    TDateTime DatPro;
    // The working branch: of a new call and of the link rows.
    std::string Filial;
};

// The queries of the promised payment date: the open installments of a sale and the charge calls of the
// customer with their installment links. The caller owns the transaction.
class TdmDataPromessa {
public:
    explicit TdmDataPromessa(TDbConnection* pConexao);

    TDbConnection& Conexao() { return *conexao_; }

    TDbQuery qrDocumento, qrDin_Cob;

    void AbreDocumento(const std::string& pCodFil, const std::string& pSequen);
    // The charge row of the installment; with pVinculado only through a link to an open charge call.
    bool LeCobranca(const TPromessa& p, bool pVinculado);
    // Open charge calls of the customer (PERFIL 'C', SITUAC 'A' or 'N').
    bool TemChamadoAberto(const TPromessa& p);
    void AlteraTodosChamados(const TPromessa& p);
    // The open call with the highest sequence in the branch of the first open call.
    void AlteraUltimoChamado(const TPromessa& p);
    // A new charge call from the open charge row.
    void InserirChamado(const TPromessa& p);
    // Links the installment to the customer's latest open charge call.
    void Inserircobranca(const TPromessa& p);
    void FechaConsultas();

private:
    TDbConnection* conexao_;
};
