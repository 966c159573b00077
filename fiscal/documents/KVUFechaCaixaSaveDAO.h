#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

class TConexaoLojaneBancoDAO;
class TConfiguracoes;
class TFechaCaixa;
class TLojaneUtilDAO;
class TResumoCaixa;
class TSqlAdd;
class TTransacaoBancoDAO;

// Writes a cash closing: its TR_CAI row and a KV_CAI row per summary line. Runs in the caller's transaction,
// which it never commits or rolls back.
class TFechaCaixaSaveDAO : public TSaveDAO {
public:
    explicit TFechaCaixaSaveDAO(TConexaoLojaneBancoDAO* pDB);

    TConexaoLojaneBancoDAO* DB = nullptr;
    TTransacaoBancoDAO* Transacao = nullptr;

    // The parameters of the TR_CAI and KV_CAI inserts; the configuration is handed on, not read.
    virtual void SetParamFechaCaixa(TTransacaoBancoDAO* pTransacao, TSqlAdd& pSqlAdd,
                                    const TConfiguracoes* pConfiguracoes, const TFechaCaixa& pFechaCaixa);
    virtual void SetParamResumoCaixa(TTransacaoBancoDAO* pTransacao, TSqlAdd& pSqlAdd,
                                     const TConfiguracoes* pConfiguracoes, const TResumoCaixa& pResumo,
                                     const TFechaCaixa& pFechaCaixa);

    // TR_CAI holds a closing of the branch, ECF, closing moment (exactly) and user.
    bool ExisteFechaCaixa(const TFechaCaixa& pFechaCaixa);

    // tfOk, tfJaExiste (nothing written, Sequen kept) or tfErro ("Erro ao gravar o fechamento " + key + ": " +
    // message, logged). Sequen of the closing gets the new key.
    TRetorno PersisteFechaCaixa(TFechaCaixa& pFechaCaixa, const TConfiguracoes* pConfiguracoes);

private:
    TLojaneUtilDAO* Util() const;
    TRetorno Grava(TFechaCaixa& pFechaCaixa, const TConfiguracoes* pConfiguracoes);
};
