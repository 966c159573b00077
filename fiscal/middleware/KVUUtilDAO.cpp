/*
 * Answers small questions against the middleware store: next and current sequence numbers, highest
 * stored keys, the server's clock and whose turn it is among the SAT devices. The public number
 * getters only pick an identifier and pass it to one of three private helpers that build the SQL.
 * ProximoSAT is the one method that writes to a table, so its result lasts only if the caller
 * commits.
 */
#include "fiscal/middleware/KVUUtilDAO.h"

#include "platform/rtl/Exception.h"
#include "shared/db/KVUSQLAD.h"

#include <fmt/format.h>

TUtilDAO::TUtilDAO(TTransacaoBancoDAO* pTransacao) : Transacao(pTransacao) {
    // A null transaction leaves Conn null instead of failing here.
    Conn = pTransacao ? pTransacao->Conn() : nullptr;
}

// The names below are the store's own fixed identifiers, never outside input.
int TUtilDAO::ProximoValor(const char* pSequencia) {
    auto q = CriaQuery(Transacao);
    // PostgreSQL does not take a sequence step back on rollback, so numbers are unique but can
    // have gaps.
    q->SQL().Add(fmt::format("SELECT NextVal('{}') AS SEQUEN", pSequencia));
    q->Open();
    return q->FieldByName("SEQUEN").AsInteger();
}

// Reads the sequence without advancing it. On a sequence never used, last_value is already its
// start value, so 1 can mean that 1 was handed out or that nothing was.
int TUtilDAO::ValorAtual(const char* pSequencia) {
    auto q = CriaQuery(Transacao);
    q->SQL().Add(fmt::format("SELECT last_value AS SEQUEN FROM public.{}", pSequencia));
    q->Open();
    return q->FieldByName("SEQUEN").AsInteger();
}

// Sees only rows visible to this transaction, so it can lag behind the sequence: if NextVal gave 8
// and that insert was rolled back, the maximum stays 7.
int TUtilDAO::Maximo(const char* pTabela, const char* pColuna) {
    auto q = CriaQuery(Transacao);
    q->SQL().Add(fmt::format("SELECT MAX({}) AS MAXCOLUMN FROM {}", pColuna, pTabela));
    q->Open();
    return q->FieldByName("MAXCOLUMN").AsInteger();
}

int TUtilDAO::GetProximaGuarda() {
    return ProximoValor("sq_gua_id");
}
int TUtilDAO::GetProximaSessao() {
    return ProximoValor("sq_ses_id");
}
int TUtilDAO::GetProximoEmail() {
    return ProximoValor("sq_ema_id");
}
int TUtilDAO::GetProximoEmailAnexo() {
    return ProximoValor("sq_emaanx_id");
}
int TUtilDAO::GetProximoEventoNfe() {
    return ProximoValor("sq_eve_id");
}
int TUtilDAO::GetProximoFiscoEstoque() {
    return ProximoValor("sq_fisest_id");
}
int TUtilDAO::GetProximoFiscoReducaoZ() {
    return ProximoValor("sq_fisred_id");
}
int TUtilDAO::GetProximoInutilizacao() {
    return ProximoValor("sq_inu_id");
}
int TUtilDAO::GetProximoLote() {
    return ProximoValor("sq_lote_nfce");
}

int TUtilDAO::GetAtualSequenceGuarda() {
    return ValorAtual("sq_gua_id");
}
int TUtilDAO::GetAtualSequenceInutilizacao() {
    return ValorAtual("sq_inu_id");
}
int TUtilDAO::GetAtualSequenceEventoNfe() {
    return ValorAtual("sq_eve_id");
}

int TUtilDAO::GetMaxIDGuarda() {
    return Maximo("guarda", "gua_id");
}
int TUtilDAO::GetMaxIDInutilizacao() {
    return Maximo("inutilizacao", "inu_id");
}
int TUtilDAO::GetMaxIDEventoNfe() {
    return Maximo("evento", "eve_id");
}
int TUtilDAO::GetMaiorVersaoConsultaRetaguarda() {
    return Maximo("consultaretaguarda", "conret_versao");
}

TDateTime TUtilDAO::GetAgora() {
    auto q = CriaQuery(Transacao);
    // The session's local time, as the store's timestamp columns hold it.
    q->SQL().Add("SELECT CAST(CURRENT_TIMESTAMP AS timestamp) AS DATA_ATUAL");
    q->Open();
    return q->FieldByName("DATA_ATUAL").AsDateTime();
}

TDateTime TUtilDAO::GetAgoraUTC() {
    auto q = CriaQuery(Transacao);
    // With the session at UTC-3 and 12:00 local time, this gives 15:00 where GetAgora gives 12:00.
    q->SQL().Add("SELECT CAST(CURRENT_TIMESTAMP AT TIME ZONE 'UTC' AS timestamp) AS DATA_ATUAL");
    q->Open();
    return q->FieldByName("DATA_ATUAL").AsDateTime();
}

TCfgSAT* TUtilDAO::ProximoSAT(const TListaCfgSAT& pListaCfgSAT, const TListaSAT& pListaSATsPermitidos) {
    int ultimo = 0;
    {
        auto q = CriaQuery(Transacao);
        // FOR UPDATE makes a second transaction wait here until the first one ends, so two
        // concurrent sales do not both start from the same last number.
        q->SQL().Add("SELECT gir_numerosat FROM girosat FOR UPDATE");
        q->Open();
        if (!q->IsEmpty())
            ultimo = q->FieldByName("gir_numerosat").AsInteger();
    }

    auto permitido = [&](const TCfgSAT& sat) {
        if (pListaSATsPermitidos.empty())
            return true;
        for (const auto& p : pListaSATsPermitidos)
            if (p && p->NumeroSerie == sat.NumeroSerie)
                return true;
        return false;
    };

    TCfgSAT* primeiro = nullptr;
    TCfgSAT* escolhido = nullptr;
    bool passou = false;
    // One pass finds both the first allowed SAT and the one after the last used. With 10, 20, 30
    // allowed and 20 used last, 30 is chosen.
    for (const auto& sat : pListaCfgSAT) {
        if (!sat || !permitido(*sat))
            continue;
        // Tested before the match below, so the SAT used last does not choose itself.
        if (passou) {
            escolhido = sat.get();
            break;
        }
        if (sat->NumeroSerie == ultimo)
            passou = true;
        if (!primeiro)
            primeiro = sat.get();
    }
    if (!primeiro)
        throw Exception("Não foi encontrado nenhum SAT que possa ser utilizado para essa operação.");
    // Nothing followed the last one: it was the end of the list, or it is no longer configured or
    // allowed. The turn goes back to the first, so after 30 comes 10; a single allowed SAT is
    // chosen each time.
    if (!escolhido)
        escolhido = primeiro;

    // Recorded in the transaction that holds the row lock, so a rollback also gives the turn back.
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE girosat SET gir_numerosat = :NUMEROSAT");
    sql.SetParam("NUMEROSAT", escolhido->NumeroSerie);
    q->ExecSQL();
    return escolhido;
}
