#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

#include <string>

class TSqlAdd;
class TTransacao;
class TTransacaoBancoDAO;

// What KV_LID holds under the transaction's branch, ECF and checkout id.
struct TRetornoExisteTransacao {
    // A row with that key exists.
    bool ExistePK = false;
    // That row is this same transaction.
    bool JaProcessada = false;
};

// Records that a checkout transaction was taken into the back office (KV_LID, and the KV_LCF row marked executed),
// or records its failure (KV_LCF and KV_ERR) so that it may be taken in again. Unlike the other writers it rolls
// back and restarts the connection's transaction on a duplicate key, and commits when it records a failure: the
// caller's open work is discarded in both cases.
class TTransacaoSaveDAO : public TSaveDAO {
public:
    explicit TTransacaoSaveDAO(TTransacaoBancoDAO* pTransacao);
    ~TTransacaoSaveDAO() override;

    TTransacaoBancoDAO* Transacao = nullptr; // not owned

    // The parameters of the KV_LID and KV_LCF inserts; a name the statement lacks is skipped.
    virtual void PreencheParametrosTransacao(TSqlAdd& SqlAdd, const TTransacao& Transacao);

    // With pProcessaErroDuplicacao, a row of another transaction under the id negates the transaction's
    // IdNoServidor (kept in the object) and the negated id is checked instead.
    TRetornoExisteTransacao ExisteTransacao(TTransacao& pTransacao, bool pProcessaErroDuplicacao);
    bool ExisteLcf(const TTransacao& pTransacao);
    bool ExisteERR(const TTransacao& pTransacao, const std::string& pSEQLCF, const std::string& pMensagem);

    // tfOk or tfErro ("Erro ao gravar a transacao " + key + ": " + message, logged); never raises. Sets Erro.
    TRetorno GravaErroTransacao(TTransacao& pTransacao, const std::string& pMensagem);
    // tfOk, tfJaExiste (nothing written), tfErroRegistrado (the failure recorded and committed) or tfErro;
    // never raises.
    TRetorno PersisteTransacao(TTransacao& pTransacao, bool pProcessaErroDuplicacao);

private:
    // Steps 2 and 3; false when the key was taken by another transaction meanwhile.
    bool InsereLid(TTransacao& pTransacao, bool pProcessaErroDuplicacao, TRetorno& pRetorno);
    void MarcaLcfExecutada(const TTransacao& pTransacao, bool pProcessaErroDuplicacao);
    // Step 6.
    TRetorno RegistraFalha(TTransacao& pTransacao, const std::string& pErro);
    // The connection's transaction, when there is one, rolled back and started again.
    void ReiniciaTransacao();
    TRetorno GravaErro(TTransacao& pTransacao, const std::string& pMensagem);
};
