/*
 * Builds, stores and reads the number ranges kept in table inutilizacao. GravaInutilizacao is the
 * way in for writes: it counts the rows with the same five-part key, then hands the record to
 * InsereInutilizacao or AlteraInutilizacao, which bind their values through one shared list. Reads
 * share one SELECT joined to guarda, and CarregaInutilizacao turns a row into an object. The
 * record's Replicacao flag decides which columns are written and which rows an update may touch,
 * so it has to be set before the write starts. Failed inserts and updates come back as a TRetorno,
 * while failed reads throw.
 */
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUGuardaDAO_retorno.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

using guardadao::Erro;
using guardadao::Ok;

namespace {

// These texts are joined directly to the exception's message, with no separator added. This one
// also heads a failed count in GravaInutilizacao, before it is known whether the range will be
// inserted or updated.
constexpr const char* kFalhaInclusao = "Erro ao incluir na tabela de inutilização:";
constexpr const char* kFalhaAlteracao = "Erro ao atualizar na tabela de inutilização:";
constexpr const char* kFalhaLista = "Erro ao consultar inutilizações para replicação: ";

// Every column value of a range; each statement takes the names it holds.
void SetParamsInutilizacao(TSqlAdd& sql, TInutilizacao& i) {
    sql.SetParam("inu_id", i.Id);
    sql.SetParam("inu_cnpj", i.CNPJ);
    sql.SetParam("inu_serie", i.Serie);
    sql.SetParam("inu_numini", i.NumIni);
    sql.SetParam("inu_numfim", i.NumFim);
    sql.SetParam("inu_cstat", i.CStat);
    sql.SetParam("inu_justif", i.Justificativa);
    sql.SetParam("inu_motivo", i.Motivo);
    sql.SetParam("inu_filven", i.FilialVenda);
    sql.SetParam("inu_seqven", i.SequenVenda);
    // Guarda() creates an empty record when the range has none, so there is always an Id to read
    // here; without a linked row it is 0.
    sql.SetParam("inu_gua_id", i.Guarda()->Id, true);
    sql.SetParam("inu_protocolo", i.Protocolo);
    sql.SetParam("inu_contagem", i.Contagem);
    // The flags must be stored in the letters the rest of the code relies on: CarregaInutilizacao
    // tests for "T" and the replication queries filter on 'F'.
    sql.SetParam("inu_export", BoolParaTF(i.Exportado));
    sql.SetParam("inu_isowner", BoolParaTF(i.IsOwner));
    sql.SetParam("inu_datinu", i.DataInutilizacao, true);
    sql.SetParam("inu_datinc", i.DataInclusao, true);
    sql.SetParam("inu_xml", i.XML);
    sql.SetParam("inu_modfis", TEnum::ModeloDocumentoToCodigo(i.ModeloFiscal));
    sql.SetParam("inu_tipamb", TEnum::AmbienteSEFAZToCodigo(i.AmbienteSEFAZ));
    sql.SetParam("inu_explojane", BoolParaTF(i.ExportadoLojane));
}

// The status is part of the key, and the range must match at both ends. Range 10 to 20 stored with
// status 102 is not found when looked up as 10 to 15, or as 10 to 20 with another status. The text
// opens the WHERE clause, so further conditions go after it and start with AND.
void AddChaveInutilizacao(TSqlAdd& sql) {
    sql.Add(" WHERE inu_cnpj = :inu_cnpj AND inu_serie = :inu_serie AND inu_numini = :inu_numini");
    sql.Add("   AND inu_numfim = :inu_numfim AND inu_cstat = :inu_cstat");
}

// Binds the five names that AddChaveInutilizacao puts into the text, so a key column added there
// needs its value here and in SetParamsInutilizacao too.
void SetChaveInutilizacao(TSqlAdd& sql, const std::string& pCNPJ, int pSerie, int pNumIni, int pNumFim, int pCStat) {
    sql.SetParam("inu_cnpj", pCNPJ);
    sql.SetParam("inu_serie", pSerie);
    sql.SetParam("inu_numini", pNumIni);
    sql.SetParam("inu_numfim", pNumFim);
    sql.SetParam("inu_cstat", pCStat);
}

// The LEFT JOIN keeps ranges that have no vault row; an inner join would drop them from loads and
// from replication. The text ends before any WHERE, which each caller adds.
constexpr const char* kSelectInutilizacao =
    "SELECT inutilizacao.*, guarda.* FROM inutilizacao LEFT JOIN guarda ON gua_id = inu_gua_id";

} // namespace

// Builds the record in memory only; nothing is stored until GravaInutilizacao. Models other than
// NF-e and NFC-e are refused with an exception before anything is created. Exportado and IsOwner
// keep their class defaults, false and true, so the new range counts as this store's own and as
// still to be exported.
std::unique_ptr<TInutilizacao> TGuardaDAO::CriaInutilizacao(
    const std::string& pCNPJ, int pSerie, int pNumIni, int pNumFim, int pCStat, const std::string& pMotivo,
    const std::string& pJustificativa, const std::string& pProtocolo, const std::string& pFilialVenda,
    const std::string& pSequenVenda, TDateTime pDataInclusao, const TGuarda* pGuarda, TDateTime pDataRecebimento,
    const std::string& pXML, TEnumModeloDocumento pModelo, TEnumAmbienteSEFAZ pAmbiente) {
    if (pModelo != TEnumModeloDocumento::mdNFe && pModelo != TEnumModeloDocumento::mdNFCe)
        throw Exception("Modelo Fiscal permitido para inutilização: \"\r\n" +
                        TEnum::ModeloDocumento(TEnumModeloDocumento::mdNFe) + ", \r\n" +
                        TEnum::ModeloDocumento(TEnumModeloDocumento::mdNFCe) + "\".");
    auto i = std::make_unique<TInutilizacao>();
    i->CNPJ = pCNPJ;
    i->Serie = pSerie;
    i->NumIni = pNumIni;
    i->NumFim = pNumFim;
    i->CStat = pCStat;
    i->Motivo = pMotivo;
    i->Justificativa = pJustificativa;
    i->Protocolo = pProtocolo;
    i->FilialVenda = pFilialVenda;
    i->SequenVenda = pSequenVenda;
    i->DataInclusao = pDataInclusao;
    i->DataInutilizacao = pDataRecebimento;
    i->XML = pXML;
    i->ModeloFiscal = pModelo;
    i->AmbienteSEFAZ = pAmbiente;
    // The range gets its own copy of the identifying fields, and pGuarda stays with the caller.
    // XML, protocol and the other vault fields are not copied, so this copy must not be taken for
    // the full vault row. With a null pGuarda the record stays empty.
    TGuarda* g = i->Guarda();
    if (pGuarda) {
        g->Id = pGuarda->Id;
        g->CNPJ = pGuarda->CNPJ;
        g->SetCodfil(pGuarda->Codfil());
        g->SetNumecf(pGuarda->Numecf());
        g->SetCodser(pGuarda->Codser());
        g->Numnot = pGuarda->Numnot;
        g->Situacao = pGuarda->Situacao;
        g->ModeloFiscal = pGuarda->ModeloFiscal;
    }
    return i;
}

// Looks the row up by the key arguments but writes the values of inu, so both must describe the
// same range. Only a replica passes its vault record to GravaDependente; for a range of this store
// that argument is null.
TRetorno TGuardaDAO::GravaInutilizacao(const std::string& pCNPJ, int pSerie, int pNumIni, int pNumFim, int pCStat,
                                       TInutilizacao& inu) {
    return GravaDependente(inu.Replicacao ? inu.Guarda() : nullptr, kFalhaInclusao, [&] {
        int existentes = 0;
        try {
            // The count has its own try so that a failure ends here as an error result, with
            // neither the insert nor the update attempted.
            existentes = ContaDependentes(
                "inutilizacao",
                [&](TSqlAdd& sql) {
                    AddChaveInutilizacao(sql);
                    SetChaveInutilizacao(sql, pCNPJ, pSerie, pNumIni, pNumFim, pCStat);
                },
                false);
        } catch (const std::exception& e) {
            return Erro(kFalhaInclusao, e);
        }
        // No row with this key leads to an insert, one or more to an update, so recording the same
        // range twice does not add a second row.
        return existentes > 0 ? AlteraInutilizacao(inu) : InsereInutilizacao(inu);
    });
}

// inu_id and inu_contagem are bound with the other values but are not in the column list, so the
// table supplies both. The record's Id is not refreshed afterwards; to get it, the range has to be
// loaded again.
TRetorno TGuardaDAO::InsereInutilizacao(TInutilizacao& i) {
    try {
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        sql.Add("INSERT INTO inutilizacao (inu_cnpj, inu_serie, inu_numini, inu_numfim, inu_justif, inu_cstat,");
        sql.Add("  inu_motivo, inu_filven, inu_seqven, inu_gua_id, inu_protocolo, inu_export, inu_isowner,");
        sql.Add("  inu_datinu, inu_xml, inu_modfis, inu_tipamb, inu_explojane");
        // A replica keeps the inclusion moment of its origin; a range of this store takes the default.
        sql.Add("  , inu_datinc", i.Replicacao);
        sql.Add(") VALUES (:inu_cnpj, :inu_serie, :inu_numini, :inu_numfim, :inu_justif, :inu_cstat,");
        sql.Add("  :inu_motivo, :inu_filven, :inu_seqven, :inu_gua_id, :inu_protocolo, :inu_export, :inu_isowner,");
        sql.Add("  :inu_datinu, :inu_xml, :inu_modfis, :inu_tipamb, :inu_explojane");
        // Tests the same flag as the optional column above. The two must appear or vanish
        // together, and in the same position, or the column and value lists no longer match.
        sql.Add("  , :inu_datinc", i.Replicacao);
        sql.Add(")");
        SetParamsInutilizacao(sql, i);
        q->ExecSQL();
        return Ok();
    } catch (const std::exception& e) {
        return Erro(kFalhaInclusao, e);
    }
}

// The number of rows touched is not looked at. A replica that meets a row with inu_isowner 'T'
// matches nothing, leaves that row as it was and still returns Ok. A row counted 3 goes to 4 when
// this store records it again, but to 7 when a replica carries 7.
TRetorno TGuardaDAO::AlteraInutilizacao(TInutilizacao& i) {
    try {
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        // The key columns are missing from the SET list on purpose of identity: an update by id
        // changes the details of a range, not its CNPJ, series, numbers or status.
        sql.Add("UPDATE inutilizacao SET inu_justif = :inu_justif, inu_motivo = :inu_motivo,");
        sql.Add("  inu_filven = :inu_filven, inu_seqven = :inu_seqven, inu_gua_id = :inu_gua_id,");
        sql.Add("  inu_protocolo = :inu_protocolo,");
        // A range of this store counts one more recording; a replica takes its origin's count.
        sql.Add(i.Replicacao ? "  inu_contagem = :inu_contagem," : "  inu_contagem = inu_contagem + 1,");
        sql.Add("  inu_export = :inu_export, inu_isowner = :inu_isowner, inu_datinu = :inu_datinu,");
        sql.Add("  inu_xml = :inu_xml, inu_atu_em = CURRENT_TIMESTAMP, inu_modfis = :inu_modfis,");
        sql.Add("  inu_tipamb = :inu_tipamb, inu_explojane = :inu_explojane");
        // Optional, so it brings its own leading comma; without it the list ends cleanly at
        // inu_explojane.
        sql.Add("  , inu_datinc = :inu_datinc", i.Replicacao);
        // A record that knows its row id is addressed by it; one built in memory still has Id 0
        // and is found by its key.
        if (i.Id != 0)
            sql.Add(" WHERE inu_id = :inu_id");
        else
            AddChaveInutilizacao(sql);
        // A replica never overwrites a range recorded by this store.
        sql.Add("   AND inu_isowner = 'F'", i.Replicacao);
        SetParamsInutilizacao(sql, i);
        q->ExecSQL();
        return Ok();
    } catch (const std::exception& e) {
        return Erro(kFalhaAlteracao, e);
    }
}

// Passes on just the flag, the row id and the lock value, so other changes made to the record are
// not saved by this call. The record should come from a load, since a freshly built one has Id 0
// and Lock 0.
TRetorno TGuardaDAO::GravaInutilizacaoExportacao(const TInutilizacao& i) {
    return GravaExportacao("inutilizacao", "inu", "inu_export", i.Exportado, i.Id, i.Lock, kFalhaAlteracao);
}

// The two export flags are independent: marking a range here leaves it in the list of
// GetInutilizacoesReplicacao until inu_export is set as well.
TRetorno TGuardaDAO::GravaInutilizacaoExportacaoLojane(const TInutilizacao& i) {
    return GravaExportacao("inutilizacao", "inu", "inu_explojane", i.ExportadoLojane, i.Id, i.Lock, kFalhaAlteracao);
}

// Reads the row the query stands on and does not move the cursor. The query must include the
// joined guarda columns, because the vault record is read from the same row. Replicacao stays
// false, so a loaded record is written as this store's own unless the caller sets it.
std::unique_ptr<TInutilizacao> TGuardaDAO::CarregaInutilizacao(TDbQuery& q) {
    auto i = std::make_unique<TInutilizacao>(q.FieldByName("inu_id").AsString());
    auto txt = [&q](const char* c) { return q.FieldByName(c).AsString(); };
    auto num = [&q](const char* c) { return q.FieldByName(c).AsInteger(); };
    auto dat = [&q](const char* c) { return q.FieldByName(c).AsDateTime(); };
    // Anything but exactly "T" reads as false, empty text included.
    auto tf = [&q](const char* c) { return q.FieldByName(c).AsString() == "T"; };
    i->Id = num("inu_id");
    i->CNPJ = txt("inu_cnpj");
    i->Serie = num("inu_serie");
    i->NumIni = num("inu_numini");
    i->NumFim = num("inu_numfim");
    i->CStat = num("inu_cstat");
    i->Motivo = txt("inu_motivo");
    i->Justificativa = txt("inu_justif");
    i->DataInclusao = dat("inu_datinc");
    i->DataAtualizacao = dat("inu_atu_em");
    i->DataInutilizacao = dat("inu_datinu");
    i->Protocolo = txt("inu_protocolo");
    i->FilialVenda = txt("inu_filven");
    i->SequenVenda = txt("inu_seqven");
    i->Contagem = num("inu_contagem");
    i->Lock = num("inu_lock");
    i->XML = txt("inu_xml");
    // Trimmed so that blanks around the stored code do not reach the lookup.
    i->ModeloFiscal = TEnum::ModeloDocumentoFromCodigo(Trim(txt("inu_modfis")));
    i->AmbienteSEFAZ = TEnum::AmbienteSEFAZFromCodigo(num("inu_tipamb"));
    i->ExportadoLojane = tf("inu_explojane");
    // Read like the flags of events and mail, so that a loaded range tells what its row holds.
    i->Exportado = tf("inu_export");
    i->IsOwner = tf("inu_isowner");
    i->SetObjGuarda(CarregaGuardaJuntada(q));
    return i;
}

// Returns null when no row has the key. Database errors are not caught here and reach the caller
// as exceptions, unlike in the writes.
std::unique_ptr<TInutilizacao> TGuardaDAO::LoadInutilizacao(const std::string& pCNPJ, int pSerie, int pNumIni,
                                                            int pNumFim, int pCStat) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(kSelectInutilizacao);
    AddChaveInutilizacao(sql);
    SetChaveInutilizacao(sql, pCNPJ, pSerie, pNumIni, pNumFim, pCStat);
    q->Open();
    return q->IsEmpty() ? nullptr : CarregaInutilizacao(*q);
}

// Opens the query itself, so the caller must have added the text and bound the parameters before.
// It is all or nothing: an error on one row discards the records read so far and is thrown again
// with the list prefix.
std::unique_ptr<TListaInutilizacao> TGuardaDAO::ListaInutilizacoes(TDbQuery& q) {
    try {
        auto lista = std::make_unique<TListaInutilizacao>();
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            lista->Add(CarregaInutilizacao(q));
        return lista;
    } catch (const std::exception& e) {
        throw Exception(kFalhaLista + std::string(e.what()));
    }
}

std::unique_ptr<TListaInutilizacao> TGuardaDAO::GetInutilizacoesReplicacao() {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(kSelectInutilizacao);
    // A range linked to a vault row without CNPJ waits: the other stores could not resolve that row.
    sql.Add(" WHERE inu_export = 'F' AND (inu_gua_id IS NULL OR gua_cnpj IS NOT NULL)");
    // Limits one call, not the whole backlog. With 12000 ranges waiting, 10000 come back, and the
    // rest follow once those are marked as exported. There is no ORDER BY, so which ones come
    // first is not fixed.
    sql.Add(" LIMIT 10000");
    return ListaInutilizacoes(*q);
}

std::unique_ptr<TListaInutilizacao> TGuardaDAO::GetInutilizacoesReplicacaoLojane(const std::string& pCNPJ) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(kSelectInutilizacao);
    // Narrower than the other replication list: one CNPJ and status 102 only, with its own export
    // flag and no condition on the linked vault row.
    sql.Add(" WHERE inu_explojane = 'F' AND inu_cnpj = :inu_cnpj AND inu_cstat = 102");
    sql.Add(" LIMIT 10000");
    sql.SetParam("inu_cnpj", pCNPJ);
    return ListaInutilizacoes(*q);
}
