/*
 * Keeps document locks as rows of kv_lck, keyed by lckdoc. Both locking calls go through
 * GravaBloqueio, whose flag decides whether a document already locked is passed over, and
 * SetParamsBloqueio binds the same values for each form of the statement. Locking reports a
 * failure in the returned TRetorno, while the check and the releases raise it. The transaction
 * object is borrowed and must outlive this one.
 */
#include "shared/dao/KVUBloqueioSaveDAO.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

TBloqueioSaveDAO::TBloqueioSaveDAO(TTransacaoBancoDAO* pTransacao) : FTransacao(pTransacao) {
    // pTransacao is dereferenced here, so it must not be null.
    Conn = pTransacao->Conn();
}

bool TBloqueioSaveDAO::ExisteBloqueio(const std::string& pChave) {
    try {
        auto q = CriaQuery(FTransacao);
        // sql works on q through a plain pointer, so q is declared first and destroyed last.
        TSqlAdd sql(q.get(), false);
        sql.Add("select lckdoc           ");
        sql.Add("  from kv_lck           ");
        sql.Add(" where lckdoc = :lckdoc ");
        sql.SetParam("lckdoc", Trim(pChave));
        q->Open();
        return !q->IsEmpty();
    } catch (const std::exception& e) {
        throw Exception("Erro ao consultar bloqueio: " + std::string(e.what()));
    }
}

void TBloqueioSaveDAO::SetParamsBloqueio(TSqlAdd& sql, const TBloqueio& b) {
    // Trimmed as in ExisteBloqueio; otherwise a key with surrounding blanks would be stored in a
    // form the check does not look for.
    sql.SetParam("lckdoc", Trim(b.Chave));
    sql.SetParam("lckdat", b.Data, true);
    sql.SetParam("lckfil", b.Filial);
    sql.SetParam("lckecf", b.ECF);
    sql.SetParam("lckusu", b.UsuarioNome);
    sql.SetParam("lckobs", b.Observacao);
    sql.SetParam("lcktrn", static_cast<long long>(b.IdTransacao));
}

// Inserts the lock row; with seAusente nothing is inserted when the document is already locked.
TRetorno TBloqueioSaveDAO::GravaBloqueio(const TBloqueio& pBloqueio, bool seAusente) {
    TRetorno r;
    // A refused insert must not leave the caller's PostgreSQL transaction aborted, as Oracle
    // would not: the insert runs under a savepoint that a failure rolls back to.
    const bool savepoint = Conn != nullptr && SameText(Conn->ProviderName(), "PostgreSQL") && Conn->InTransaction();
    try {
        // PostgreSQL accepts a savepoint only inside a transaction, hence the InTransaction test
        // in the flag.
        if (savepoint)
            Conn->Savepoint("kv_lck_bloqueia");
        auto q = CriaQuery(FTransacao);
        TSqlAdd sql(q.get(), false);
        // Skipping a locked document takes a merge on other providers and "on conflict" on
        // PostgreSQL; a plain Bloqueia uses the bare insert on both.
        const bool merge = seAusente && !SameText(Conn->ProviderName(), "PostgreSQL");
        if (merge) {
            // :lckdoc stands both in this match and in the values below, and the single SetParam
            // by name has to serve both.
            sql.Add("merge into kv_lck lck using dual on (lck.lckdoc = :lckdoc) ");
            sql.Add(" when not matched then ");
            sql.Add("insert (lckdoc, lckdat, lckfil, lckecf, lckusu, lckobs, lcktrn) ");
        } else {
            sql.Add("insert into kv_lck (lckdoc, lckdat, lckfil, lckecf, lckusu, lckobs, lcktrn) ");
        }
        // Shared by both forms: it completes either the merge's insert branch or the plain insert,
        // so the column lists above must keep the same order.
        sql.Add("values (:lckdoc, :lckdat, :lckfil, :lckecf, :lckusu, :lckobs, :lcktrn) ");
        // A concurrent lock of the same key waits for the other transaction and then inserts nothing.
        if (seAusente && !merge)
            sql.Add("on conflict do nothing ");
        SetParamsBloqueio(sql, pBloqueio);
        q->ExecSQL();
        if (savepoint)
            Conn->ReleaseSavepoint("kv_lck_bloqueia");
        // The number of inserted rows is not read, so a caller of BloqueiaComVerificacao cannot
        // tell a new lock from an existing one.
        r.Tipo = tfOk;
    } catch (const std::exception& e) {
        r.Tipo = tfErro;
        r.Mensagem = "Erro ao bloquear transação: " + std::string(e.what());
        // Asked again because the failure may have ended the transaction, and with it the
        // savepoint. An error in the rollback is appended, so that the first message is not lost.
        if (savepoint && Conn->InTransaction()) {
            try {
                Conn->RollbackToSavepoint("kv_lck_bloqueia");
            } catch (const std::exception& e2) {
                r.Mensagem += "\r\n" + std::string(e2.what());
            }
        }
    }
    return r;
}

TRetorno TBloqueioSaveDAO::Bloqueia(const TBloqueio& pBloqueio) {
    return GravaBloqueio(pBloqueio, false);
}

TRetorno TBloqueioSaveDAO::BloqueiaComVerificacao(const TBloqueio& pBloqueio) {
    return GravaBloqueio(pBloqueio, true);
}

TRetorno TBloqueioSaveDAO::Desbloqueia(const std::vector<std::unique_ptr<TBloqueio>>& pListaBloqueios) {
    TRetorno r;
    try {
        // Each key without its apostrophes, and as Bloqueia stored it, so that both forms are released.
        std::vector<std::string> chaves;
        for (const auto& b : pListaBloqueios) {
            const std::string chave = Trim(b->Chave);
            const std::string semApostrofos = StringReplace(chave, "'", "", rfReplaceAll);
            // The key " A'1 " gives A1 and A'1; a key without apostrophes is listed once.
            chaves.push_back(semApostrofos);
            if (semApostrofos != chave)
                chaves.push_back(chave);
        }
        // Builds numbered parameter names instead of quoting the keys: two keys give ":lckdoc0,
        // :lckdoc1". The binding loop below must count the same way.
        std::string lista;
        for (size_t i = 0; i < chaves.size(); ++i)
            lista += (i ? ", :lckdoc" : ":lckdoc") + std::to_string(i);
        auto q = CriaQuery(FTransacao);
        TSqlAdd sql(q.get(), false);
        sql.Add("delete from kv_lck ");
        sql.Add(" where lckdoc in (" + lista + ") ");
        for (size_t i = 0; i < chaves.size(); ++i)
            sql.SetParam("lckdoc" + std::to_string(i), chaves[i]);
        q->ExecSQL();
        // Deleting no row is a success too, so releasing a lock that is already gone gives tfOk.
        r.Tipo = tfOk;
    } catch (const std::exception& e) {
        throw Exception(e.what());
    }
    return r;
}

TRetorno TBloqueioSaveDAO::Desbloqueia(const std::string& pFilial, const std::string& pNumEcf, int64_t pTrnId) {
    TRetorno r;
    try {
        auto q = CriaQuery(FTransacao);
        TSqlAdd sql(q.get(), false);
        // Padded to three as the checkout writes them, or as Bloqueia stored them.
        sql.Add("delete from kv_lck ");
        // Branch "7" is searched as 007 and as 7, and the checkout number likewise, while the
        // transaction number must match exactly.
        sql.Add(" where lckfil in (:lckfil, :lckfil_lock) ");
        sql.Add("   and lckecf in (:lckecf, :lckecf_lock) ");
        sql.Add("   and lcktrn = :lcktrn ");
        sql.SetParam("lckfil", PreencheEsquerda(pFilial, U'0', 3));
        sql.SetParam("lckfil_lock", pFilial);
        sql.SetParam("lckecf", PreencheEsquerda(pNumEcf, U'0', 3));
        sql.SetParam("lckecf_lock", pNumEcf);
        sql.SetParam("lcktrn", static_cast<long long>(pTrnId));
        q->ExecSQL();
        r.Tipo = tfOk;
    } catch (const std::exception& e) {
        throw Exception(e.what());
    }
    return r;
}
