#pragma once

#include "fiscal/middleware/KVUCfgSAT.h"
#include "fiscal/middleware/KVUSAT.h"
#include "platform/rtl/TDateTime.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <string>

// Sequences, maxima and clock of the middleware store, and the SAT round-robin. Every statement runs
// on a query of its own in the caller's transaction.
class TUtilDAO : public TSaveDAO {
public:
    explicit TUtilDAO(TTransacaoBancoDAO* pTransacao);

    TTransacaoBancoDAO* Transacao = nullptr; // not owned

    int GetProximaGuarda();
    int GetProximaSessao();
    int GetProximoEmail();
    int GetProximoEmailAnexo();
    int GetProximoEventoNfe();
    int GetProximoFiscoEstoque();
    int GetProximoFiscoReducaoZ();
    int GetProximoInutilizacao();
    int GetProximoLote();

    int GetAtualSequenceGuarda();
    int GetAtualSequenceInutilizacao();
    int GetAtualSequenceEventoNfe();

    // 0 for an empty table.
    int GetMaxIDGuarda();
    int GetMaxIDInutilizacao();
    int GetMaxIDEventoNfe();
    int GetMaiorVersaoConsultaRetaguarda();

    // The server's CURRENT_TIMESTAMP: on PostgreSQL, the start of the current transaction.
    TDateTime GetAgora();
    // The same instant in UTC, whatever the session's zone.
    TDateTime GetAgoraUTC();

    // The configured SAT for the next sale, in turn after the one chosen last (girosat, locked until
    // the caller's transaction ends), among the allowed ones (all when the allowed list is empty).
    // The list keeps owning the answer.
    TCfgSAT* ProximoSAT(const TListaCfgSAT& pListaCfgSAT, const TListaSAT& pListaSATsPermitidos);

private:
    int ProximoValor(const char* pSequencia);
    int ValorAtual(const char* pSequencia);
    int Maximo(const char* pTabela, const char* pColuna);
};
