#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"
#include "shared/domain/KVUBloqueio.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSqlAdd;

// The document locks of KV_LCK. Every statement runs in the caller's transaction; none starts, commits
// or rolls back.
class TBloqueioSaveDAO : public TSaveDAO {
public:
    explicit TBloqueioSaveDAO(TTransacaoBancoDAO* pTransacao);

    TTransacaoBancoDAO* Transacao() const noexcept { return FTransacao; }

    // Whether the key (without surrounding blanks) is locked; errors raise "Erro ao consultar bloqueio: ".
    bool ExisteBloqueio(const std::string& pChave);
    // Inserts the lock; errors come back as tfErro "Erro ao bloquear transação: " + message.
    TRetorno Bloqueia(const TBloqueio& pBloqueio);
    // Locks the document unless it is locked already, in one statement, so that two processes cannot
    // both lock it; tfOk in both cases.
    TRetorno BloqueiaComVerificacao(const TBloqueio& pBloqueio);
    // Releases the keys of the list; errors raise.
    TRetorno Desbloqueia(const std::vector<std::unique_ptr<TBloqueio>>& pListaBloqueios);
    // Releases the locks of a checkout transaction; errors raise.
    TRetorno Desbloqueia(const std::string& pFilial, const std::string& pNumEcf, int64_t pTrnId);

private:
    static void SetParamsBloqueio(TSqlAdd& sql, const TBloqueio& b);
    TRetorno GravaBloqueio(const TBloqueio& pBloqueio, bool seAusente);

    TTransacaoBancoDAO* FTransacao;
};
