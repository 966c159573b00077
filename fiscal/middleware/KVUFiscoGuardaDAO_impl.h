/*
 * Reads and writes one table of stored files, with the SQL put together from the table's name
 * lists and the values bound as parameters. Grava is the checked way in for writes: it looks the
 * natural key up with Existe and then calls Insere, Atualiza or Exclui, which fill their
 * statements through PreencheParametros. Reads start from the same lists and turn rows into
 * records with Le. Apart from the start date in ListaPendente, parameters bear the names of their
 * columns, so a column list and the code that fills or reads it have to change together.
 */
#pragma once

// The members of TFiscoGuardaDAO; included only by the units that instantiate it.
#include "fiscal/middleware/KVUFiscoGuardaDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

#include <fmt/format.h>

namespace fisco_guarda {

// pFormato per column, "%s" standing for the column's name, joined with pSeparador.
inline std::string Junta(std::span<const char* const> pColunas, const char* pFormato, const char* pSeparador) {
    // Columns a and b with the format "%s = :%s" and the separator " AND " give "a = :a AND b =
    // :b"; no columns give an empty string.
    std::string s;
    for (const char* c : pColunas) {
        if (!s.empty())
            s += pSeparador;
        for (const char* f = pFormato; *f; ++f) {
            // Looking at f[1] is valid even on the last character, where it is the terminating
            // zero. A percent sign not followed by s is copied as it stands.
            if (f[0] == '%' && f[1] == 's') {
                s += c;
                ++f;
            } else {
                s += *f;
            }
        }
    }
    return s;
}

inline std::string CondicaoChave(const TTabelaFiscoGuarda& t) {
    return Junta(t.Chave, "%s = :%s", " AND ");
}

inline std::string Select(const TTabelaFiscoGuarda& t) {
    return "SELECT " + Junta(t.Colunas, "%s", ", ") + " FROM " + t.Tabela;
}

// Without an identifier (a DAO made without its utility DAO) the row takes the table's sequence.
inline std::string Insercao(const TTabelaFiscoGuarda& t) {
    const std::string id = std::string(t.Prefixo) + "id";
    std::string valores;
    for (const char* c : t.Insercao) {
        if (!valores.empty())
            valores += ", ";
        // The identifier column alone gets the fallback, e.g. COALESCE(:fisred_id,
        // nextval('sq_fisred_id')). As id is a std::string, the comparison is by content and not
        // by pointer.
        valores += c == id ? "COALESCE(:" + id + ", nextval('" + t.Sequencia + "'))" : ":" + std::string(c);
    }
    // RETURNING hands back the identifier really stored, which Insere cannot know when the
    // sequence supplied it.
    return "INSERT INTO " + std::string(t.Tabela) + " (" + Junta(t.Insercao, "%s", ", ") + ") VALUES (" + valores +
           ") RETURNING " + id;
}

inline std::string Atualizacao(const TTabelaFiscoGuarda& t) {
    // The key is bound under its column names in the WHERE, so a key column in the SET list would
    // share that parameter: the value sought and the value written would be the same.
    return "UPDATE " + std::string(t.Tabela) + " SET " + Junta(t.Atualizacao, "%s = :%s", ", ") + " WHERE " +
           CondicaoChave(t);
}

inline std::string Exclusao(const TTabelaFiscoGuarda& t) {
    return "DELETE FROM " + std::string(t.Tabela) + " WHERE " + CondicaoChave(t);
}

// The savepoint that keeps a failed write from aborting the caller's transaction.
inline constexpr const char* kPonto = "fisco_grava";

} // namespace fisco_guarda

template <class TTabela>
TFiscoGuardaDAO<TTabela>::TFiscoGuardaDAO(TTransacaoBancoDAO* pTransacao) : Transacao(pTransacao) {
    // Without a transaction Conn stays null, which Grava tests before it asks for a savepoint.
    Conn = pTransacao ? pTransacao->Conn() : nullptr;
}

template <class TTabela> TFiscoGuardaDAO<TTabela>::~TFiscoGuardaDAO() = default;

template <class TTabela>
void TFiscoGuardaDAO<TTabela>::PreencheParametros(TSqlAdd* pSQL, TRegistro* pRegistro, TEnumTipoOperacaoDAO pTipo) {
    if (!pSQL || !pRegistro)
        return;
    TSqlAdd& sql = *pSQL;
    const TRegistro& r = *pRegistro;
    const std::string p = TTabela::Nomes.Prefixo;
    TTabela::PreencheChave(sql, r);
    // The delete statement has no parameters beyond the key.
    if (pTipo == TEnumTipoOperacaoDAO::todDelete)
        return;
    if (pTipo == TEnumTipoOperacaoDAO::todInsert) {
        // An identifier below 1 is brought to 0 and goes as NULL, so that the COALESCE in the
        // insert falls through to the sequence.
        sql.SetParam(p + "id", r.Id < 1 ? 0 : r.Id, true);
        TTabela::PreencheInsercao(sql, r);
    }
    sql.SetParam(p + "conteudo", r.XMLArquivo);
    // The date 0 of an unsent file goes as NULL, the state that Maximos and ListaPendente test
    // for.
    sql.SetParam(p + "datenv", r.DataEnvio, true);
    sql.SetParam(p + "erro", r.MensagemErro);
    if (pTipo == TEnumTipoOperacaoDAO::todUpdate)
        sql.SetParam(p + "atu_em", r.DataAtualizacao, true);
    // Without a receipt its columns stay unset and are written as NULL.
    if (const TReciboBlocoX* recibo = r.Recibo()) {
        sql.SetParam(p + "recibo", recibo->Numero);
        sql.SetParam(p + "msgret", recibo->Mensagem);
        sql.SetParam(p + "xmlret", recibo->XML);
        sql.SetParam(p + "codprc", TEnum::CodigoProcessamentoBlocoXToInt(recibo->CodigoProcessamento));
        sql.SetParam(p + "msgprc", recibo->MensagemProcessamento);
        sql.SetParam(p + "codope", TEnum::CodigoOperacaoBlocoXToInt(recibo->CodigoOperacao));
        sql.SetParam(p + "msgope", recibo->MensagemOperacao);
    }
}

template <class TTabela> void TFiscoGuardaDAO<TTabela>::Insere(TRegistro& r) {
    // An identifier the caller has already given is kept; one is drawn only when it is below 1 and
    // there is a utility DAO.
    if (r.Id < 1 && FUtilDAO)
        r.Id = TTabela::ProximoId(*FUtilDAO);
    // Built on the first call and then reused; each instantiation of the template has its own
    // text, so the tables do not mix.
    static const std::string texto = fisco_guarda::Insercao(TTabela::Nomes);
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(texto);
    PreencheParametros(&sql, &r, TEnumTipoOperacaoDAO::todInsert);
    // Opened rather than executed, because the INSERT answers with a row. Its single field is the
    // identifier, whether it came from the caller, the utility DAO or the sequence.
    q->Open();
    r.Id = q->Fields(0).AsInteger();
}

template <class TTabela> void TFiscoGuardaDAO<TTabela>::Atualiza(TRegistro& r) {
    // The stamp goes into the caller's record before the statement runs, so it stays there even if
    // the write fails. Without a utility DAO the date already held is written.
    if (FUtilDAO)
        r.DataAtualizacao = FUtilDAO->GetAgora();
    static const std::string texto = fisco_guarda::Atualizacao(TTabela::Nomes);
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(texto);
    PreencheParametros(&sql, &r, TEnumTipoOperacaoDAO::todUpdate);
    q->ExecSQL();
}

template <class TTabela> void TFiscoGuardaDAO<TTabela>::Exclui(TRegistro& r) {
    static const std::string texto = fisco_guarda::Exclusao(TTabela::Nomes);
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(texto);
    PreencheParametros(&sql, &r, TEnumTipoOperacaoDAO::todDelete);
    q->ExecSQL();
}

template <class TTabela> bool TFiscoGuardaDAO<TTabela>::Existe(const TRegistro* pRegistro) {
    if (!pRegistro)
        return false;
    static const std::string texto = fmt::format("SELECT COUNT(*) FROM {} WHERE {}", TTabela::Nomes.Tabela,
                                                 fisco_guarda::CondicaoChave(TTabela::Nomes));
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(texto);
    // The search is by natural key, not by Id, so a record whose Id is still 0 finds its stored
    // row.
    TTabela::PreencheChave(sql, *pRegistro);
    q->Open();
    return q->Fields(0).AsInteger() > 0;
}

template <class TTabela> TRetorno TFiscoGuardaDAO<TTabela>::Grava(TRegistro* pRegistro, TEnumTipoOperacaoDAO pTipo) {
    using fisco_guarda::kPonto;
    TRetorno ret;
    ret.Tipo = tfOk;
    // Tells the handler whether there is a savepoint to undo. A failed check throws before one is
    // set, and the caller's transaction must then be left alone.
    bool ponto = false;
    try {
        // Thrown rather than returned, so that the handler below words and logs every failure in
        // one place.
        if (!pRegistro)
            throw Exception("Arquivo não informado.");
        if (const char* falha = TTabela::Checa(*pRegistro))
            throw Exception(falha);
        // On PostgreSQL a failed statement would abort the caller's whole transaction.
        if (Conn && Conn->InTransaction()) {
            Conn->Savepoint(kPonto);
            ponto = true;
        }
        // Asked after the savepoint is set, because this select can fail too.
        const bool existe = Existe(pRegistro);
        // An insert over an existing key gives tfJaExiste, and an update or delete without a
        // stored row gives tfNaoExiste. These are ordinary answers: nothing is written, and there
        // is no message or log entry.
        switch (pTipo) {
        case TEnumTipoOperacaoDAO::todInsert:
            if (existe)
                ret.Tipo = tfJaExiste;
            else
                Insere(*pRegistro);
            break;
        case TEnumTipoOperacaoDAO::todUpdate:
            if (!existe)
                ret.Tipo = tfNaoExiste;
            else
                Atualiza(*pRegistro);
            break;
        case TEnumTipoOperacaoDAO::todDelete:
            if (!existe)
                ret.Tipo = tfNaoExiste;
            else
                Exclui(*pRegistro);
            break;
        }
        // Released even when nothing was written; otherwise repeated calls in one transaction
        // would pile up savepoints of the same name.
        if (ponto)
            Conn->ReleaseSavepoint(kPonto);
    } catch (const std::exception& e) {
        ret.Tipo = tfErro;
        ret.Mensagem = "Erro ao " + TEnum::TipoOperacaoDAO(pTipo) + " o Arquivo Fisco " + TTabela::Nomes.Arquivo +
                       (pRegistro ? " (" + TTabela::ChaveMensagem(*pRegistro) + ")" : std::string()) + ": " + e.what();
        // If the transaction ended with the failure, there is no savepoint left to return to. Conn
        // needs no null test here, since ponto is true only when it was set.
        if (ponto && Conn->InTransaction()) {
            try {
                // Rolling back to a savepoint keeps it defined, hence the release that follows.
                Conn->RollbackToSavepoint(kPonto);
                Conn->ReleaseSavepoint(kPonto);
            } catch (const std::exception& e2) {
                // A failure of the rollback is appended instead of thrown, so the caller still
                // gets the first cause.
                ret.Mensagem += "\r\n" + std::string(e2.what());
            }
        }
        GravaLog(ret.Mensagem, true);
    }
    return ret;
}

template <class TTabela> std::unique_ptr<typename TTabela::TRegistro> TFiscoGuardaDAO<TTabela>::Le(TDbQuery& q) {
    const std::string p = TTabela::Nomes.Prefixo;
    auto txt = [&](const char* c) { return q.FieldByName(p + c).AsString(); };
    auto num = [&](const char* c) { return q.FieldByName(p + c).AsInteger(); };
    auto dat = [&](const char* c) { return q.FieldByName(p + c).AsDateTime(); };
    // Cria fills the key and the columns peculiar to the table; the code below adds the shared
    // ones, finding each by prefix plus suffix.
    std::unique_ptr<TRegistro> r = TTabela::Cria(q);
    r->Id = num("id");
    r->XMLArquivo = txt("conteudo");
    r->DataEnvio = dat("datenv");
    r->MensagemErro = txt("erro");
    r->DataInclusao = dat("datinc");
    r->DataAtualizacao = dat("atu_em");
    // Dereferenced without a test: this relies on Cria leaving in place the empty receipt that the
    // constructor made.
    TReciboBlocoX& recibo = *r->Recibo();
    recibo.Numero = txt("recibo");
    recibo.Mensagem = txt("msgret");
    // NULL codes read as 0: Aguardando and Ok.
    recibo.CodigoProcessamento = TEnum::CodigoProcessamentoBlocoXFromInt(num("codprc"));
    recibo.MensagemProcessamento = txt("msgprc");
    recibo.XML = txt("xmlret");
    recibo.CodigoOperacao = TEnum::CodigoOperacaoBlocoXFromInt(num("codope"));
    recibo.MensagemOperacao = txt("msgope");
    return r;
}

template <class TTabela>
std::unique_ptr<typename TTabela::TRegistro> TFiscoGuardaDAO<TTabela>::LoadPelaChave(const TRegistro& pChave) {
    static const std::string texto =
        fisco_guarda::Select(TTabela::Nomes) + " WHERE " + fisco_guarda::CondicaoChave(TTabela::Nomes);
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(texto);
    // Nothing but the key fields of pChave is used, so its other fields may hold their defaults.
    TTabela::PreencheChave(sql, pChave);
    q->Open();
    return q->IsEmpty() ? nullptr : Le(*q);
}

template <class TTabela>
std::unique_ptr<TDbQuery> TFiscoGuardaDAO<TTabela>::Maximos(const char* pMaximos,
                                                            std::initializer_list<TFiltro> pFiltros, bool pEnviados) {
    const std::string p = TTabela::Nomes.Prefixo;
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    // The constant condition lets each later one begin with AND, whether or not there are filters.
    sql.Add(std::string("SELECT ") + pMaximos + " FROM " + TTabela::Nomes.Tabela + " WHERE 1 = 1");
    for (const TFiltro& f : pFiltros)
        sql.Add(std::string(" AND ") + f.Coluna + " = :" + f.Coluna);
    sql.Add(" AND " + p + "datenv IS NOT NULL", pEnviados);
    // A blank value still filters here, unlike in ListaPendente, where it drops the condition.
    for (const TFiltro& f : pFiltros)
        sql.SetParam(f.Coluna, f.Valor);
    // Maxima without GROUP BY answer with one row even when nothing matches, the maxima then being
    // NULL, so callers can read the fields without testing for an empty answer.
    q->Open();
    return q;
}

template <class TTabela>
std::unique_ptr<typename TFiscoGuardaDAO<TTabela>::TLista>
TFiscoGuardaDAO<TTabela>::ListaPendente(std::initializer_list<TFiltro> pFiltros) {
    const std::string p = TTabela::Nomes.Prefixo;
    const TIniMiddleware* ini = GetMiddleware().Ini();
    // Missing settings act like a zero start date: the comparison with NULL is true for no row,
    // and the list comes out empty.
    const TDateTime inicio = ini ? ini->BlocoX_DataInicio : TDateTime();
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add(fisco_guarda::Select(TTabela::Nomes));
    // A sent row with code 0 or 2 is listed and one with code 1 is not. A NULL code counts as 1
    // here, though Le reads it as 0. The brackets keep the later AND conditions applying to both
    // sides of the OR.
    sql.Add(" WHERE (" + p + "datenv IS NULL OR COALESCE(" + p + "codprc, 1) <> 1)");
    // A zero start date goes as NULL, so that nothing is listed.
    sql.Add("   AND " + p + "datinc >= :DATAINICIO");
    // Trim serves the blank test alone; the value is bound as it was given.
    for (const TFiltro& f : pFiltros)
        sql.Add(std::string("   AND ") + f.Coluna + " = :" + f.Coluna, !Trim(f.Valor).empty());
    sql.Add(fmt::format(" ORDER BY {}", TTabela::Nomes.OrdemPendentes));
    sql.SetParam("DATAINICIO", inicio, true);
    for (const TFiltro& f : pFiltros)
        sql.SetParam(f.Coluna, f.Valor);
    q->Open();
    // With no pending rows the caller gets an empty list, not null.
    auto lista = std::make_unique<TLista>();
    for (q->First(); !q->Eof(); q->Next())
        lista->Add(Le(*q));
    return lista;
}
