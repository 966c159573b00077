/*
 * Keeps one counter row per model, branch and series and changes it by single SQL statements in
 * the caller's transaction. To draw a number, a caller increments first and then reads: the
 * increment's row lock lasts until the transaction ends, so the value read is its own.
 */
#include "fiscal/middleware/KVUNumeroLoteDAO.h"

#include "platform/rtl/Exception.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// Also sets ULTCOD, which only the two inserts name in their SQL.
void SetParamsChave(TSqlAdd& sql, const TNumeroLote& n) {
    sql.SetParam("MODFIS", TEnum::ModeloDocumentoToCodigo(n.ModeloFiscal));
    sql.SetParam("CODFIL", n.CodigoFilial);
    sql.SetParam("CODSER", n.CodigoSerie);
    sql.SetParam("ULTCOD", n.UltimoCodigo);
}

} // namespace

TNumeroLoteDAO::TNumeroLoteDAO(TTransacaoBancoDAO* pTransacao) : Transacao(pTransacao) {
    Conn = pTransacao ? pTransacao->Conn() : nullptr;
}

// A key that already has a row violates the unique index and raises; InsertSeAusente is the form
// that tolerates it.
void TNumeroLoteDAO::Insert(const TNumeroLote& pNumeroLote) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("INSERT INTO numerolote (numlot_modfis, numlot_codfil, numlot_codser, numlot_ultcod)");
    sql.Add(" VALUES (:MODFIS, :CODFIL, :CODSER, :ULTCOD)");
    SetParamsChave(sql, pNumeroLote);
    q->ExecSQL();
}

int TNumeroLoteDAO::InsertSeAusente(const TNumeroLote& pNumeroLote) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("INSERT INTO numerolote (numlot_modfis, numlot_codfil, numlot_codser, numlot_ultcod)");
    sql.Add(" VALUES (:MODFIS, :CODFIL, :CODSER, :ULTCOD)");
    // the unique counter index decides between processes inserting at once; the loser's row count is 0
    sql.Add(" ON CONFLICT (numlot_modfis, numlot_codfil, numlot_codser) DO NOTHING");
    SetParamsChave(sql, pNumeroLote);
    q->ExecSQL();
    return q->RowsAffected();
}

int TNumeroLoteDAO::SelectUltimoCodigo(const TNumeroLote& pNumeroLote) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT numlot_ultcod FROM numerolote");
    sql.Add(" WHERE numlot_modfis = :MODFIS AND numlot_codfil = :CODFIL AND numlot_codser = :CODSER");
    SetParamsChave(sql, pNumeroLote);
    q->Open();
    if (q->IsEmpty())
        throw Exception("Registro da tabela NumeroLote não encontrado.");
    return q->FieldByName("numlot_ultcod").AsInteger();
}

// With the counter at 7, this makes it 8 and SelectUltimoCodigo then returns 8; a second
// connection waits here until the first commits and gets 9. The UltimoCodigo of pNumeroLote is
// neither used nor updated.
int TNumeroLoteDAO::UpdateIncUltimoCodigo(const TNumeroLote& pNumeroLote) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE numerolote SET numlot_ultcod = numlot_ultcod + 1");
    sql.Add(" WHERE numlot_modfis = :MODFIS AND numlot_codfil = :CODFIL AND numlot_codser = :CODSER");
    SetParamsChave(sql, pNumeroLote);
    q->ExecSQL();
    return q->RowsAffected();
}
