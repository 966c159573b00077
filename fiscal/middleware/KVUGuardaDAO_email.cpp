/*
 * Stores the mails of the vault with their attachments and reads back two queues: mails to send
 * and mails to replicate. GravaEmail runs inside GravaDependente, which first settles a replica's
 * vault row; it then counts the rows that match the record and goes on to AlteraEmail or
 * InsereEmail. AddLinhaEmail serves both the count and the update, so the two look for the same
 * row. The queue reads build their records through CarregaEmail, and the Lock it loads is what
 * GravaEmailExportacao needs later to flag the mail. Writes answer with a TRetorno, while a
 * failing read raises.
 */
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUGuardaDAO_retorno.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

using guardadao::Erro;
using guardadao::Ok;

namespace {

constexpr const char* kFalhaInclusao = "Erro ao incluir e-mail: ";
constexpr const char* kFalhaAlteracao = "Erro ao atualizar na tabela de e-mail: ";

// Every column value of a mail; each statement takes the names it holds.
void SetParamsEmail(TSqlAdd& sql, TEmailGuarda& m) {
    sql.SetParam("ema_id", m.Id);
    sql.SetParam("ema_id_replicacao", m.IdReplicacao);
    sql.SetParam("ema_cnpj", m.CNPJ);
    sql.SetParam("ema_datinc", m.DataInclusao, true);
    sql.SetParam("ema_de", m.De);
    sql.SetParam("ema_para", m.Para);
    sql.SetParam("ema_assunto", m.Assunto);
    sql.SetParam("ema_msg", m.Mensagem);
    sql.SetParam("ema_msgerro", m.MensagemErro);
    sql.SetParam("ema_situacao", TEnum::EmailSituacaoToStr(m.Situacao));
    // Read from the vault record at the moment of the call, so for a replica this must run after
    // that record has received its local Id.
    sql.SetParam("ema_gua_id", m.Guarda()->Id, true);
    sql.SetParam("ema_export", BoolParaTF(m.Exportado));
    sql.SetParam("ema_isowner", BoolParaTF(m.IsOwner));
}

// A replica is found by its origin's identifier and CNPJ, a mail of this store by Id.
void AddLinhaEmail(TSqlAdd& sql, bool pReplica) {
    // Two origins can each have a mail 57, so the origin's number is matched together with the
    // CNPJ. The local Id is no use for a replica, which may arrive without one.
    if (pReplica)
        sql.Add(" WHERE ema_id_replicacao = :ema_id_replicacao AND ema_cnpj = :ema_cnpj");
    else
        sql.Add(" WHERE ema_id = :ema_id");
}

} // namespace

TRetorno TGuardaDAO::GravaEmail(TEmailGuarda& ema) {
    // Only a replica hands over its vault record to be resolved. The lambda runs after that step,
    // so the count and the write both see the local vault Id.
    return GravaDependente(ema.Replicacao ? ema.Guarda() : nullptr, kFalhaInclusao, [&] {
        int existentes = 0;
        try {
            // Run for every mail stored, as the update: prepared once per session.
            existentes = ContaDependentes(
                "email",
                [&](TSqlAdd& sql) {
                    AddLinhaEmail(sql, ema.Replicacao);
                    SetParamsEmail(sql, ema);
                },
                true);
        } catch (const std::exception& e) {
            // A failed count is returned as an error result instead of leaving the lambda as an
            // exception. It carries the inclusion text even if the row would have been updated.
            return Erro(kFalhaInclusao, e);
        }
        return existentes > 0 ? AlteraEmail(ema) : InsereEmail(ema);
    });
}

TRetorno TGuardaDAO::InsereEmail(TEmailGuarda& m) {
    try {
        // Mail 57 of another store may be given the local Id 812: its row then holds ema_id 812
        // and ema_id_replicacao 57. A new mail of this store given 812 holds 812 in both. An Id
        // already set is kept, and so is IdReplicacao.
        if (m.Id <= 0) {
            m.Id = UtilDAO()->GetProximoEmail();
            if (!m.Replicacao)
                m.IdReplicacao = m.Id;
        }
        // A replica carries no body and no attachments: they stay with the store that sends the mail.
        const bool propria = !m.Replicacao;
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        // The optional columns below must stand in the same place, under the same condition, as
        // their parameters in the VALUES part, or the values would shift to other columns.
        sql.Add("INSERT INTO email (ema_id, ema_id_replicacao, ema_cnpj, ema_de, ema_para, ema_assunto,");
        sql.Add("  ema_msg,", propria);
        sql.Add("  ema_msgerro, ema_situacao, ema_gua_id, ema_export, ema_isowner");
        // A replica brings the origin's registration time. For a mail of this store the column is
        // left out of the statement and its value is left to the table.
        sql.Add("  , ema_datinc", m.Replicacao);
        sql.Add(") VALUES (:ema_id, :ema_id_replicacao, :ema_cnpj, :ema_de, :ema_para, :ema_assunto,");
        sql.Add("  :ema_msg,", propria);
        sql.Add("  :ema_msgerro, :ema_situacao, :ema_gua_id, :ema_export, :ema_isowner");
        sql.Add("  , :ema_datinc", m.Replicacao);
        sql.Add(")");
        SetParamsEmail(sql, m);
        q->ExecSQL();
        // The attachments come after the mail because they refer to its Id. If one of them fails,
        // the whole write is reported as failed, even though the mail's own INSERT had already
        // run.
        if (propria && m.Anexos) {
            for (TEmailAnexo* a : *m.Anexos) {
                auto qa = CriaQuery(Transacao);
                TSqlAdd anexo(qa.get(), false);
                anexo.Add("INSERT INTO emailanexo (emaanx_id, emaanx_ema_id, emaanx_nomearquivo, emaanx_conteudo)");
                anexo.Add(" VALUES (:emaanx_id, :emaanx_ema_id, :emaanx_nomearquivo, :emaanx_conteudo)");
                anexo.SetParam("emaanx_id", UtilDAO()->GetProximoEmailAnexo());
                anexo.SetParam("emaanx_ema_id", m.Id);
                anexo.SetParam("emaanx_nomearquivo", a->NomeArquivo);
                anexo.SetParam("emaanx_conteudo", a->Conteudo_Base64);
                qa->ExecSQL();
            }
        }
        return Ok();
    } catch (const std::exception& e) {
        return Erro(kFalhaInclusao, e);
    }
}

TRetorno TGuardaDAO::AlteraEmail(TEmailGuarda& m) {
    try {
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        // Attachments are not touched here: a change to the list of a mail already stored is not
        // written. The Lock is not compared either, unlike in GravaEmailExportacao.
        sql.Add("UPDATE email SET ema_id_replicacao = :ema_id_replicacao, ema_cnpj = :ema_cnpj,");
        sql.Add("  ema_atu_em = CURRENT_TIMESTAMP, ema_de = :ema_de, ema_para = :ema_para,");
        sql.Add("  ema_assunto = :ema_assunto,");
        sql.Add("  ema_msg = :ema_msg,", !m.Replicacao);
        sql.Add("  ema_datinc = :ema_datinc,", m.Replicacao);
        sql.Add("  ema_msgerro = :ema_msgerro, ema_situacao = :ema_situacao, ema_gua_id = :ema_gua_id,");
        sql.Add("  ema_export = :ema_export, ema_isowner = :ema_isowner");
        AddLinhaEmail(sql, m.Replicacao);
        // A replica never overwrites a mail of this store.
        sql.Add("   AND ema_isowner = 'F'", m.Replicacao);
        SetParamsEmail(sql, m);
        q->SetAutoPrepare(true);
        q->ExecSQL();
        return Ok();
    } catch (const std::exception& e) {
        return Erro(kFalhaAlteracao, e);
    }
}

TRetorno TGuardaDAO::GravaEmailExportacao(const TEmailGuarda& m) {
    return GravaExportacao("email", "ema", "ema_export", m.Exportado, m.Id, m.Lock,
                           "Erro ao atualizar na tabela de e-mail:");
}

// The query must be on a row that holds the email columns read here and those of the joined vault
// row. Reading ema_msg is optional because the replication query does not select it.
std::unique_ptr<TEmailGuarda> TGuardaDAO::CarregaEmail(TDbQuery& q, bool pComMensagem, TDbQuery* pAnexos) {
    auto m = std::make_unique<TEmailGuarda>();
    auto txt = [&q](const char* c) { return q.FieldByName(c).AsString(); };
    auto num = [&q](const char* c) { return q.FieldByName(c).AsInteger(); };
    auto tf = [&q](const char* c) { return q.FieldByName(c).AsString() == "T"; };
    m->Id = num("ema_id");
    m->IdReplicacao = num("ema_id_replicacao");
    m->CNPJ = txt("ema_cnpj");
    m->DataInclusao = q.FieldByName("ema_datinc").AsDateTime();
    m->DataAtualizacao = q.FieldByName("ema_atu_em").AsDateTime();
    m->De = txt("ema_de");
    m->Para = txt("ema_para");
    m->Assunto = txt("ema_assunto");
    m->MensagemErro = txt("ema_msgerro");
    m->Situacao = TEnum::EmailSituacaoFromStr(txt("ema_situacao"));
    m->Exportado = tf("ema_export");
    m->IsOwner = tf("ema_isowner");
    m->Lock = num("ema_lock");
    if (pComMensagem)
        m->Mensagem = txt("ema_msg");
    // The queries use a LEFT JOIN, so a mail without a vault row still comes through; the plain
    // CarregaGuarda would not suit that case.
    m->SetObjGuarda(CarregaGuardaJuntada(q));
    if (pAnexos) {
        // With a query given, a mail without attachments gets an empty list; with none given,
        // Anexos is left as the record was created.
        m->Anexos = std::make_unique<TListaEmailAnexo>();
        for (pAnexos->First(); !pAnexos->Eof(); pAnexos->Next()) {
            auto a = std::make_unique<TEmailAnexo>();
            a->NomeArquivo = pAnexos->FieldByName("emaanx_nomearquivo").AsString();
            a->Conteudo_Base64 = pAnexos->FieldByName("emaanx_conteudo").AsString();
            m->Anexos->Add(std::move(a));
        }
    }
    return m;
}

std::unique_ptr<TListaEmailGuarda> TGuardaDAO::GetEmailsPendentes() {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT email.*, guarda.* FROM email LEFT JOIN guarda ON gua_id = ema_gua_id");
    // A failed sending is tried again until 48 hours after the mail was registered.
    sql.Add(" WHERE (ema_situacao = 'P'");
    // A mail in situation X registered on Monday at 10:00 is picked up until just before Wednesday
    // at 10:00, by the database clock. One in situation P has no age limit. The outer parentheses
    // keep the ownership test below applied to both situations.
    sql.Add("        OR (ema_situacao = 'X' AND ema_datinc > CURRENT_TIMESTAMP - INTERVAL '48 hours'))");
    sql.Add("   AND ema_isowner = 'T'");
    // sent in the order they were registered
    sql.Add(" ORDER BY ema_id");
    auto lista = std::make_unique<TListaEmailGuarda>();
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        // The outer query is still being walked, so the attachments need a query of their own for
        // each mail.
        auto qa = CriaQuery(Transacao);
        TSqlAdd anexos(qa.get(), false);
        anexos.Add("SELECT emaanx_nomearquivo, emaanx_conteudo FROM emailanexo WHERE emaanx_ema_id = :emaanx_ema_id");
        anexos.Add(" ORDER BY emaanx_id");
        anexos.SetParam("emaanx_ema_id", q->FieldByName("ema_id").AsInteger());
        // Asked for every mail of the queue: prepared once per session.
        qa->SetAutoPrepare(true);
        qa->Open();
        lista->Add(CarregaEmail(*q, true, qa.get()));
    }
    return lista;
}

std::unique_ptr<TListaEmailGuarda> TGuardaDAO::GetEmailsReplicacao() {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    // The mail columns are named one by one to leave the body out of the read. A column that
    // CarregaEmail starts to read must be added here too.
    sql.Add("SELECT ema_id, ema_id_replicacao, ema_cnpj, ema_datinc, ema_atu_em, ema_de, ema_para, ema_assunto,");
    sql.Add("  ema_msgerro, ema_situacao, ema_gua_id, ema_export, ema_isowner, ema_lock, guarda.*");
    sql.Add("  FROM email LEFT JOIN guarda ON gua_id = ema_gua_id");
    // A row stays in this selection until its export flag is set, so the caller must flag what it
    // has sent, or the next call brings the same oldest rows again.
    sql.Add(" WHERE ema_export = 'F' ORDER BY ema_datinc LIMIT 500");
    auto lista = std::make_unique<TListaEmailGuarda>();
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        lista->Add(CarregaEmail(*q, false, nullptr));
    return lista;
}
