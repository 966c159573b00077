#pragma once

#include "fiscal/middleware/KVUNumeroLote.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

// Lot counters per model, branch and series (numerolote); works in the caller's transaction.
class TNumeroLoteDAO : public TSaveDAO {
public:
    explicit TNumeroLoteDAO(TTransacaoBancoDAO* pTransacao);

    TTransacaoBancoDAO* Transacao = nullptr; // not owned

    void Insert(const TNumeroLote& pNumeroLote);
    // Inserts the counter unless it exists; the rows inserted (0 when another connection holds it).
    int InsertSeAusente(const TNumeroLote& pNumeroLote);
    // Raises when the key has no row.
    int SelectUltimoCodigo(const TNumeroLote& pNumeroLote);
    // Adds 1 in one statement, which locks the row; the rows changed (0 without a row for the key).
    int UpdateIncUltimoCodigo(const TNumeroLote& pNumeroLote);
};
