#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

class TConexaoLojaneBancoDAO;
class TReducaoZ;
class TTransacaoBancoDAO;

// Writes a reduction Z: a KV_ECF row per totaliser and the close of its day in TR_ECF. Runs in the caller's
// transaction, which it never commits or rolls back.
class TReducaoZSaveDAO : public TSaveDAO {
public:
    explicit TReducaoZSaveDAO(TConexaoLojaneBancoDAO* pDB);

    TConexaoLojaneBancoDAO* DB = nullptr;
    TTransacaoBancoDAO* Transacao = nullptr;

    // KV_ECF holds totalisers of the branch, ECF, day and restart counter.
    bool ExisteReducaoZ(const TReducaoZ& pReducaoZ);

    // tfOk, tfJaExiste (nothing written) or tfErro ("Erro ao gravar a Redução Z" + key + ":" + message, logged).
    TRetorno PersisteReducaoZ(const TReducaoZ& pReducaoZ);

private:
    TRetorno Grava(const TReducaoZ& pReducaoZ);
};
