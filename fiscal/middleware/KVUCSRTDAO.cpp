/*
 * Reads and writes the per-state codes with queries made on the caller's transaction. Both readers
 * select the same columns and build their records through one loader, so a new column has to be
 * added to each SELECT and to that loader. Saving first looks the state up, then chooses between
 * an insert and a date-guarded update, and wraps a failure in messages that say which of the two
 * was under way.
 */
#include "fiscal/middleware/KVUCSRTDAO.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// Shared by the INSERT and the UPDATE, which use the same four parameter names; in the UPDATE the
// state and the date also feed the WHERE.
void SetParamsCSRT(TSqlAdd& sql, const TCSRT& c) {
    sql.SetParam("crt_uf", c.UF);
    sql.SetParam("crt_idcsrt", c.IdCSRT, true);
    sql.SetParam("crt_csrt", c.CSRT);
    sql.SetParam("crt_datacsrt", c.DataCSRT, true);
}

} // namespace

TCSRTDAO::TCSRTDAO(TTransacaoBancoDAO* pTransacao) : Transacao(pTransacao) {
    Conn = pTransacao ? pTransacao->Conn() : nullptr;
}

std::unique_ptr<TCSRT> TCSRTDAO::Carrega(TDbQuery& q) {
    auto c = std::make_unique<TCSRT>();
    c->Id = q.FieldByName("crt_id").AsInteger();
    c->UF = q.FieldByName("crt_uf").AsString();
    c->IdCSRT = q.FieldByName("crt_idcsrt").AsInteger();
    c->CSRT = q.FieldByName("crt_csrt").AsString();
    c->DataAtualizacao = q.FieldByName("crt_atu_em").AsDateTime();
    c->DataCSRT = q.FieldByName("crt_datacsrt").AsDateTime();
    return c;
}

std::unique_ptr<TCSRT> TCSRTDAO::LoadCSRT(const std::string& pUF) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT crt_id, crt_uf, crt_idcsrt, crt_csrt, crt_atu_em, crt_datacsrt FROM csrt");
    sql.Add(" WHERE crt_uf = :crt_uf ORDER BY crt_uf");
    sql.SetParam("crt_uf", pUF);
    q->Open();
    return q->IsEmpty() ? nullptr : Carrega(*q);
}

bool TCSRTDAO::ExisteCSRT(const TCSRT* pCSRT) {
    if (!pCSRT)
        return false;
    return LoadCSRT(pCSRT->UF) != nullptr;
}

// Goes through a temporary record so that both overloads rest on the same lookup; only its UF is
// read.
bool TCSRTDAO::ExisteCSRT(const std::string& pUF) {
    TCSRT c;
    c.UF = pUF;
    return ExisteCSRT(&c);
}

TListaRegistrosCSRT TCSRTDAO::GetCSRT(const std::string& pUF) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT crt_id, crt_uf, crt_idcsrt, crt_csrt, crt_atu_em, crt_datacsrt FROM csrt");
    // A blank state drops the filter. Trim serves only this test: the value bound below keeps its
    // spaces.
    sql.Add(" WHERE crt_uf = :crt_uf", !Trim(pUF).empty());
    sql.Add(" ORDER BY crt_uf");
    sql.SetParam("crt_uf", pUF);
    q->Open();
    TListaRegistrosCSRT lista;
    for (q->First(); !q->Eof(); q->Next())
        lista.push_back(Carrega(*q));
    return lista;
}

void TCSRTDAO::GravaCSRT(const TCSRT* pCSRT) {
    try {
        // Looked up outside the inner try because its message needs the answer; a failure here
        // gets only the outer prefix.
        const bool existe = ExisteCSRT(pCSRT);
        const std::string uf = pCSRT ? pCSRT->UF : std::string();
        try {
            // Also stops a null record, whose uf is empty, before *pCSRT is dereferenced below.
            if (Trim(uf).empty())
                throw Exception("UF não informada.");
            auto q = CriaQuery(Transacao);
            TSqlAdd sql(q.get(), false);
            if (!existe) {
                sql.Add("INSERT INTO csrt (crt_uf, crt_idcsrt, crt_csrt, crt_datacsrt)");
                sql.Add(" VALUES (:crt_uf, :crt_idcsrt, :crt_csrt, :crt_datacsrt)");
            } else {
                // The newer date wins: a code dated the same or earlier leaves the stored one.
                sql.Add("UPDATE csrt SET crt_idcsrt = :crt_idcsrt, crt_csrt = :crt_csrt, crt_datacsrt = :crt_datacsrt");
                sql.Add(" WHERE crt_uf = :crt_uf AND crt_datacsrt < :crt_datacsrt");
            }
            SetParamsCSRT(sql, *pCSRT);
            q->ExecSQL();
        } catch (const std::exception& e) {
            // A null record ends as "Erro ao gravar o CSRT: Erro Interno ao inserir o CSRT (): UF
            // não informada."
            throw Exception(std::string("Erro Interno ao ") + (existe ? "atualizar" : "inserir") + " o CSRT (" + uf +
                            "): " + e.what());
        }
    } catch (const std::exception& e) {
        throw Exception(std::string("Erro ao gravar o CSRT: ") + e.what());
    }
}
