#pragma once

#include "fiscal/documents/KVUReceberMercadoriaImportacao.h"
#include "platform/db/TDbQuery.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

#include <memory>
#include <string>

class TConexaoLojaneBancoDAO;
class TTransacaoBancoDAO;

// Marks the goods of an import invoice as received, inside the caller's transaction.
class TReceberMercadoriaImportacaoSaveDAO : public TSaveDAO {
public:
    explicit TReceberMercadoriaImportacaoSaveDAO(TConexaoLojaneBancoDAO* pDB);
    ~TReceberMercadoriaImportacaoSaveDAO() override;

    TTransacaoBancoDAO* Transacao() const noexcept { return FTransacao; }

    // Every item of the document in transit ("1") becomes received ("2"), cancelled item movements apart: tfOk
    // "OK", also when none was in transit; any failure gives tfErro "**ABORTE** " + its message. Never raises.
    TRetorno ReceberMercadoriaImportacao(const std::string& pCODFIL, const std::string& pNUMECF,
                                         const std::string& pCODSER, const std::string& pNUMNOT);

private:
    std::unique_ptr<TReceberMercadoriaImportacao> CarregaNota(const std::string& pCODFIL, const std::string& pNUMECF,
                                                              const std::string& pCODSER, const std::string& pNUMNOT);
    std::unique_ptr<TReceberMercadoriaImportacao> MontaNota(TDbQuery& pQuery);
    void AtualizaTransito(const TReceberMercadoriaImportacao& pNota);

    TConexaoLojaneBancoDAO* FDB;
    TTransacaoBancoDAO* FTransacao;
};
