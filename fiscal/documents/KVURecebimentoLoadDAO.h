#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"
#include "shared/domain/KVURecebimento.h"

#include <cstdint>
#include <memory>
#include <string>

// Loads instalments of KV_REC while it is made, each with a document record of its own (branch, sequence,
// series and number of KV_VEN). The statement is the subclass's.
class TRecebimentoLoadDAO : public TListDAO<TRecebimento> {
public:
    void AbreQuery() override;
    void CarregaLista() override;
    // The record of the current row.
    std::unique_ptr<TRecebimento> NewRecebimento();

protected:
    TRecebimentoLoadDAO(std::string pFilial, std::string pSequencia, std::string pParcela, std::string pSubparcela,
                        bool pSomenteAbertas);

    std::string FFilial;
    std::string FSequencia;
    std::string FSubparcela;
    std::string FParcela;
    bool FSomenteAbertas = false;
};

// On the connection of a database transaction.
class TRecebimentoLoadQueryDAO final : public TRecebimentoLoadDAO {
public:
    // A document's instalments; an instalment and a sub-instalment narrow them when given, and pSomenteAbertas
    // keeps the open ones when no sub-instalment is given.
    TRecebimentoLoadQueryDAO(const std::string& pFilial, const std::string& pSequencia, const std::string& pParcela,
                             const std::string& pSubParcela, bool pSomenteAbertas, TTransacaoBancoDAO* pTransacao);
    // The open rows, of the first instalment found, of the sale of a checkout transaction; raises
    // "Recebimento(s) não localizado(s)" when the transaction has none.
    TRecebimentoLoadQueryDAO(int64_t pIdTransacao, int pNumeroInstalacao, TTransacaoBancoDAO* pTransacao);

    void AbreQuery() override;

private:
    struct TFiltro {
        std::string Filial, Sequencia, Parcela, Subparcela;
        bool SomenteAbertas = false;
    };
    TRecebimentoLoadQueryDAO(const TFiltro& pFiltro, TTransacaoBancoDAO* pTransacao);
    static TFiltro ParcelaDaTransacao(int64_t pIdTransacao, int pNumeroInstalacao, TTransacaoBancoDAO* pTransacao);
};
