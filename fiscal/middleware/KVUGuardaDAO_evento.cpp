/*
 * Stores the NF-e events of the vault's documents and reads them back for replication, for
 * numbering or by protocol. GravaEventoNfe counts the matching rows inside GravaDependente and
 * then updates or inserts, with the row filter shared by the count and the update. The event reads
 * start from one joined select and pass through CarregaEventoNfe, so an event comes back with its
 * vault record and its Lock. That Lock is later checked by GravaEventoNfeExportacao. Writes return
 * a TRetorno; the reads, GetNumeroEvento included, raise.
 */
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUGuardaDAO_retorno.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

using guardadao::Erro;
using guardadao::Ok;

namespace {

constexpr const char* kFalhaInclusao = "Erro ao incluir na tabela de eventos: ";
constexpr const char* kFalhaAlteracao = "Erro ao atualizar na tabela de eventos: ";

// Every column value of an event; each statement takes the names it holds.
void SetParamsEvento(TSqlAdd& sql, TEventoNfe& e) {
    sql.SetParam("eve_id", e.Id);
    sql.SetParam("eve_id_replicacao", e.IdReplicacao);
    // An event must have its vault record when it is written: its Id is read here without a check,
    // for the count as well as for the write.
    sql.SetParam("eve_gua_id", e.Guarda()->Id);
    sql.SetParam("eve_cstat", e.CStat);
    sql.SetParam("eve_texto", e.Correcao);
    sql.SetParam("eve_xml", e.XMLEvento);
    sql.SetParam("eve_motivo", e.Motivo);
    sql.SetParam("eve_contagem", e.Contagem);
    sql.SetParam("eve_msgerr", e.MensagemErro);
    sql.SetParam("eve_ok", BoolParaTF(e.OK));
    sql.SetParam("eve_export", BoolParaTF(e.Exportado));
    sql.SetParam("eve_isowner", BoolParaTF(e.IsOwner));
}

// A replica is found by its origin's identifier and its (local) vault row, an event of this store by Id.
void AddLinhaEvento(TSqlAdd& sql, bool pReplica) {
    // The vault row tells apart events that carry the same number at different origins. Its Id is
    // the local one, so the filter is right only after the replica's vault row has been resolved.
    if (pReplica)
        sql.Add(" WHERE eve_id_replicacao = :eve_id_replicacao AND eve_gua_id = :eve_gua_id");
    else
        sql.Add(" WHERE eve_id = :eve_id");
}

// The protocol as the text of the answer's protocol element, its pattern characters taken literally.
std::string PadraoProtocolo(const std::string& pProtocolo) {
    std::string literal;
    for (char c : pProtocolo) {
        // The escape character must itself be escaped, and it must be the one named in
        // LoadEvento's ESCAPE clause. A protocol 12_3 becomes 12!_3, so the underscore no longer
        // stands for any character.
        if (c == '!' || c == '%' || c == '_')
            literal += '!';
        literal += c;
    }
    // The enclosing tags make the match cover the whole element: 123 does not find an answer whose
    // protocol is 1234. The outer percent signs allow any text around it.
    return "%<nProt>" + literal + "</nProt>%";
}

// Both tables are selected whole because CarregaEventoNfe fills the event and its vault record
// from the same row. Callers append their own WHERE.
constexpr const char* kSelectEvento = "SELECT evento.*, guarda.* FROM evento INNER JOIN guarda ON gua_id = eve_gua_id";

} // namespace

TRetorno TGuardaDAO::GravaEventoNfe(TEventoNfe& eve) {
    // An event of this store passes no vault record to resolve, as its document is already here.
    // For a replica, a failure to resolve it stops the write before the count.
    return GravaDependente(eve.Replicacao ? eve.Guarda() : nullptr, kFalhaInclusao, [&] {
        int existentes = 0;
        try {
            existentes = ContaDependentes(
                "evento",
                [&](TSqlAdd& sql) {
                    AddLinhaEvento(sql, eve.Replicacao);
                    SetParamsEvento(sql, eve);
                },
                false);
        } catch (const std::exception& e) {
            return Erro(kFalhaInclusao, e);
        }
        return existentes > 0 ? AlteraEventoNfe(eve) : InsereEventoNfe(eve);
    });
}

TRetorno TGuardaDAO::InsereEventoNfe(TEventoNfe& e) {
    try {
        // The number is set on the record before the INSERT runs, so it remains there if the
        // INSERT fails, and a second attempt uses the same one. A replica keeps the origin's
        // number in IdReplicacao and takes a local Id.
        if (e.Id <= 0) {
            e.Id = UtilDAO()->GetProximoEventoNfe();
            if (!e.Replicacao)
                e.IdReplicacao = e.Id;
        }
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        sql.Add("INSERT INTO evento (eve_id, eve_id_replicacao, eve_gua_id, eve_cstat, eve_texto, eve_xml,");
        sql.Add("  eve_datinc, eve_motivo, eve_contagem, eve_msgerr, eve_ok, eve_export, eve_isowner)");
        sql.Add(" VALUES (:eve_id, :eve_id_replicacao, :eve_gua_id, :eve_cstat, :eve_texto, :eve_xml,");
        // The inclusion time is the database's own, for replicas too; the record's DataInclusao is
        // not written.
        sql.Add("  CURRENT_TIMESTAMP, :eve_motivo, :eve_contagem, :eve_msgerr, :eve_ok, :eve_export, :eve_isowner)");
        SetParamsEvento(sql, e);
        q->ExecSQL();
        return Ok();
    } catch (const std::exception& ex) {
        return Erro(kFalhaInclusao, ex);
    }
}

TRetorno TGuardaDAO::AlteraEventoNfe(TEventoNfe& e) {
    try {
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE evento SET eve_id_replicacao = :eve_id_replicacao, eve_gua_id = :eve_gua_id,");
        sql.Add("  eve_cstat = :eve_cstat, eve_texto = :eve_texto, eve_xml = :eve_xml,");
        // An update of a replica renews its inclusion time as well, which moves it back in the
        // order of GetEventosNfeReplicacao. An event of this store keeps the time of its INSERT.
        sql.Add("  eve_datinc = CURRENT_TIMESTAMP,", e.Replicacao);
        sql.Add("  eve_motivo = :eve_motivo, eve_contagem = :eve_contagem, eve_msgerr = :eve_msgerr,");
        sql.Add("  eve_ok = :eve_ok, eve_export = :eve_export, eve_isowner = :eve_isowner,");
        sql.Add("  eve_atu_em = CURRENT_TIMESTAMP");
        AddLinhaEvento(sql, e.Replicacao);
        // A replica never overwrites an event of this store.
        sql.Add("   AND eve_isowner = 'F'", e.Replicacao);
        SetParamsEvento(sql, e);
        q->ExecSQL();
        return Ok();
    } catch (const std::exception& ex) {
        return Erro(kFalhaAlteracao, ex);
    }
}

TRetorno TGuardaDAO::GravaEventoNfeExportacao(const TEventoNfe& e) {
    // Writes just the export flag, and only while the row still has the Lock that was loaded, so
    // an event changed in the meantime is not flagged as exported.
    return GravaExportacao("evento", "eve", "eve_export", e.Exportado, e.Id, e.Lock,
                           "Erro ao atualizar na tabela de eventos:");
}

std::unique_ptr<TEventoNfe> TGuardaDAO::CarregaEventoNfe(TDbQuery& q) {
    auto e = std::make_unique<TEventoNfe>();
    auto txt = [&q](const char* c) { return q.FieldByName(c).AsString(); };
    auto num = [&q](const char* c) { return q.FieldByName(c).AsInteger(); };
    // Flags are stored as text: exactly T is true and any other value reads as false.
    auto tf = [&q](const char* c) { return q.FieldByName(c).AsString() == "T"; };
    e->Id = num("eve_id");
    e->IdReplicacao = num("eve_id_replicacao");
    e->DataInclusao = q.FieldByName("eve_datinc").AsDateTime();
    e->DataAtualizacao = q.FieldByName("eve_atu_em").AsDateTime();
    e->CStat = num("eve_cstat");
    e->Correcao = txt("eve_texto");
    e->XMLEvento = txt("eve_xml");
    e->Motivo = txt("eve_motivo");
    e->MensagemErro = txt("eve_msgerr");
    e->OK = tf("eve_ok");
    e->Contagem = num("eve_contagem");
    e->Exportado = tf("eve_export");
    e->IsOwner = tf("eve_isowner");
    e->Lock = num("eve_lock");
    // The inner join guarantees a vault row here, so no variant for an absent one is needed, as it
    // is for mail.
    e->SetObjGuarda(CarregaGuarda(q));
    return e;
}

std::unique_ptr<TListaEventoNfe> TGuardaDAO::GetEventosNfeReplicacao() {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(kSelectEvento);
    sql.Add(" WHERE eve_export = 'F' ORDER BY eve_datinc LIMIT 10000");
    auto lista = std::make_unique<TListaEventoNfe>();
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        lista->Add(CarregaEventoNfe(*q));
    return lista;
}

int TGuardaDAO::GetNumeroEvento(TEventoNfe& pEvento) {
    try {
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        // Only accepted events take up a number. With two accepted and one refused the result is
        // 3, and a document without accepted events gives 1. Nothing is reserved: until another
        // event is stored as accepted, a repeated call gives the same number.
        sql.Add("SELECT COUNT(*) AS QTD FROM evento WHERE eve_gua_id = :eve_gua_id AND eve_ok = 'T'");
        sql.SetParam("eve_gua_id", pEvento.Guarda()->Id);
        q->Open();
        return q->FieldByName("QTD").AsInteger() + 1;
    } catch (const std::exception& e) {
        throw Exception("Erro ao consultar número do evento: " + std::string(e.what()));
    }
}

std::unique_ptr<TEventoNfe> TGuardaDAO::LoadEvento(const std::string& pCodfil, const std::string& pNumecf,
                                                   const std::string& pCodser, int pNumnot,
                                                   const std::string& pProtocolo) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(kSelectEvento);
    sql.Add(" WHERE gua_codfil = :gua_codfil AND gua_numecf = :gua_numecf AND gua_codser = :gua_codser");
    // The protocol is searched for inside the stored XML, and the document's key narrows the
    // search to the events of one document.
    sql.Add("   AND gua_numnot = :gua_numnot AND eve_xml LIKE :PROTOCOLO ESCAPE '!'");
    sql.SetParam("gua_codfil", pCodfil);
    sql.SetParam("gua_numecf", pNumecf);
    sql.SetParam("gua_codser", pCodser);
    sql.SetParam("gua_numnot", pNumnot);
    sql.SetParam("PROTOCOLO", PadraoProtocolo(pProtocolo));
    q->Open();
    // No match gives null, which the caller must check. If several events match, the first row
    // returned is taken, and the query sets no order.
    return q->IsEmpty() ? nullptr : CarregaEventoNfe(*q);
}
