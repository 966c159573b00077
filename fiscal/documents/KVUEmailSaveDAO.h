#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/enums/KVUEnumeradores.h"

class TDbQuery;
class TEmail;
class TTransacaoBancoDAO;

// Queues e-mails in KV_MAI inside the caller's transaction; the row's number is the database's. Updating or
// deleting a queued e-mail is refused.
class TEmailSaveDAO : public TSaveDAO {
public:
    explicit TEmailSaveDAO(TTransacaoBancoDAO* pTransacao);

    TTransacaoBancoDAO* Transacao = nullptr; // not owned
    // What PersisteEmail does.
    TEnumTipoOperacaoDAO Operacao = TEnumTipoOperacaoDAO::todInsert;

    // Database errors pass.
    bool ExisteEmail(const TEmail& pEmail);
    // Every failure, the refusals included, comes back as tfErro and goes to the log.
    void PersisteEmail(TEmail& pEmail, TRetorno& pRetorno);

protected:
    // Fills the insert's parameters; nothing unless the operation is an insert.
    virtual void SetParamEmail(TDbQuery& pQuery, const TEmail& pEmail);
    virtual void InsereEmail(TEmail& pEmail);
    virtual void AlteraEmail(TEmail& pEmail);
    virtual void ExcluiEmail(TEmail& pEmail);
};
