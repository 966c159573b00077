/*
 * Writes cheques to KV_CHR within the bank transaction of the connection it is given; it neither
 * commits nor rolls back. One column table, ColunasCheque, says how each column gets its value
 * from a cheque and its transaction, and serves the insert as well as the update of known cheques.
 * Withdrawal is a separate path that finds rows by the bank data of the cheque and only changes
 * the bearer. The two paths fail differently: PersisteCheque lets exceptions through, while
 * PersisteRetiradaCheque turns them into a TRetorno that the caller must check.
 */
#include "fiscal/documents/KVUChequeSaveDAO.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUColunasSQL.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUTransacao.h"

#include <array>
#include <exception>
#include <memory>

namespace {

using V = TValorColuna;
using TNulo = TNuloColuna;

// The source of one KV_CHR row. Neither member is owned, so both objects must outlive the filling
// of the parameters. T may be null, in which case TRN_ID is stored as NULL.
struct TLinhaCheque {
    const TCheque& C;
    const TTransacao* T;
};

// A missing bearer gives an empty type here but a NULL code in CodigoPortador.
std::string TipoPortador(const TPortador* p) {
    return p ? TEnum::TipoPortadorToStr(p->TipoPortador) : std::string();
}
// The NULL is typed as integer, as a real code would be, so that a missing bearer is not stored as
// code 0.
V CodigoPortador(const TPortador* p) {
    return p ? V(p->Codigo) : V::Nulo<int>();
}

// KV_CHR, in the sequence of the insert. The update of a known cheque sets the columns of this table that its
// statement names.
const auto ColunasCheque = std::to_array<TColunaSQL<TLinhaCheque>>({
    {"CODFIL", [](const TLinhaCheque& l) -> V { return l.C.Filial; }},
    {"SEQUEN", [](const TLinhaCheque& l) -> V { return l.C.Sequen; }},
    {"FLGEST", [](const TLinhaCheque& l) -> V { return l.C.SituacaoChequeStr(); }},
    {"TIPCOB", [](const TLinhaCheque& l) -> V { return TipoPortador(l.C.Portador); }},
    {"CODBCO", [](const TLinhaCheque& l) -> V { return l.C.CodigoBancario; }},
    {"CODUSU", [](const TLinhaCheque& l) -> V { return l.C.Usuario ? l.C.Usuario->GetCodigo() : ""; }},
    {"FILUSU", [](const TLinhaCheque& l) -> V { return l.C.Usuario ? l.C.Usuario->GetFilial() : ""; }},
    {"CODAGE", [](const TLinhaCheque& l) -> V { return l.C.Agencia; }},
    {"NUMCHE", [](const TLinhaCheque& l) -> V { return l.C.NumeroCheque; }},
    {"NUMCON", [](const TLinhaCheque& l) -> V { return l.C.NumeroConta; }},
    {"NUMDOC", [](const TLinhaCheque& l) -> V { return l.C.Documento; }},
    {"ATU_EM", [](const TLinhaCheque& l) -> V { return l.C.AtualizadoEm; }, TNulo::QuandoZero},
    {"DATVEN", [](const TLinhaCheque& l) -> V { return l.C.Vencimento; }},
    {"PORTAD", [](const TLinhaCheque& l) -> V { return CodigoPortador(l.C.Portador); }},
    {"NUMECF", [](const TLinhaCheque& l) -> V { return l.C.NumeroECF; }},
    {"DATOPE", [](const TLinhaCheque& l) -> V { return l.C.DataOperacao; }, TNulo::QuandoZero},
    {"PAGAME", [](const TLinhaCheque& l) -> V { return l.C.Pagamento; }, TNulo::QuandoZero},
    {"NUMDEP", [](const TLinhaCheque& l) -> V { return l.C.NumeroDeposito; }},
    {"ALINEA", [](const TLinhaCheque& l) -> V { return l.C.Alinea; }},
    {"DUMMY", [](const TLinhaCheque& l) -> V { return l.C.Dummy; }},
    {"AUTORI", [](const TLinhaCheque& l) -> V { return l.C.Autorizacao; }},
    {"OBSLOG", [](const TLinhaCheque& l) -> V { return l.C.ObservacaoLog; }},
    {"CDCMC7", [](const TLinhaCheque& l) -> V { return l.C.CMC7; }},
    {"FILCLI", [](const TLinhaCheque& l) -> V { return l.C.Cliente ? l.C.Cliente->FilCli : ""; }},
    {"CODCLI", [](const TLinhaCheque& l) -> V { return l.C.Cliente ? l.C.Cliente->CodCli : ""; }},
    {"VLRCHE", [](const TLinhaCheque& l) -> V { return l.C.ValorCheque; }},
    {"VLRDIF", [](const TLinhaCheque& l) -> V { return l.C.ValorDiferenca; }},
    {"VLRORI", [](const TLinhaCheque& l) -> V { return l.C.ValorOriginal; }},
    {"PLACAS", [](const TLinhaCheque& l) -> V { return l.C.Placas; }},
    {"SEQCAN", [](const TLinhaCheque& l) -> V { return l.C.SeqCancelamento; }},
    {"SERCHE", [](const TLinhaCheque& l) -> V { return l.C.SerieCheque; }},
    {"EXPORT", [](const TLinhaCheque&) -> V { return "F"; }},
    {"FILDEP", [](const TLinhaCheque&) -> V { return ""; }},
    {"SEQDEP", [](const TLinhaCheque&) -> V { return ""; }},
    {"DATFIS", [](const TLinhaCheque& l) -> V { return l.C.DataFiscal; }},
    {"DATREA", [](const TLinhaCheque&) -> V { return V::Nulo<TDateTime>(); }},
    {"FLGFLU", [](const TLinhaCheque&) -> V { return ""; }},
    {"DATPRE", [](const TLinhaCheque&) -> V { return V::Nulo<TDateTime>(); }},
    {"VLRPRE", [](const TLinhaCheque& l) -> V { return l.C.ValorCheque; }},
    {"PORORI", [](const TLinhaCheque& l) -> V { return CodigoPortador(l.C.PortadorOriginal); }},
    {"FILDIF", [](const TLinhaCheque&) -> V { return ""; }},
    {"FILFOR", [](const TLinhaCheque&) -> V { return ""; }},
    {"SEQFOR", [](const TLinhaCheque&) -> V { return ""; }},
    {"VLRTRO", [](const TLinhaCheque& l) -> V { return l.C.ValorTroco; }},
    {"TRN_ID",
     [](const TLinhaCheque& l)
         -> V { return l.T ? V(static_cast<long long>(l.T->IdNoServidor)) : V::Nulo<long long>(); }},
});

const char* const CrLf = "\r\n";

} // namespace

// pDB is dereferenced at once, so it must not be null, and it is kept as a bare pointer, so it
// must outlive this object.
TChequeSaveDAO::TChequeSaveDAO(TConexaoLojaneBancoDAO* pDB) : DB(pDB), TransacaoBanco(pDB->TransacaoBancoDAO()) {
    Conn = pDB->Conn();
}

TLojaneUtilDAO* TChequeSaveDAO::Util() const {
    return GetLojaneUtilDAO(DB->Controlador());
}

// A list may mix known and new cheques: the first pass updates those with Update set, the second
// inserts the others. An exception stops the work at that cheque, with the earlier statements
// already run in the transaction, so the caller has to decide on the rollback.
void TChequeSaveDAO::PersisteCheque(TKorvelList<TCheque>& pCheques, TTransacao* pTransacao) {
    // Step 1. An empty new observation keeps the stored text (as the concatenation with NULL does on Oracle).
    auto atualiza = CriaQuery(TransacaoBanco);
    TSqlAdd update(atualiza.get(), true);
    update.Add("UPDATE KV_CHR SET flgest = :flgest, pagame = :pagame, portad = :portad, tipcob = :tipcob,");
    update.Add("       vlrdif = :vlrdif,");
    // A stored "A" and a new "B" give "A", a line break and "B". The coalesce matters on
    // PostgreSQL, where joining with NULL gives NULL and would wipe the stored text; the line
    // break is added even when nothing follows it.
    update.Add("       obslog = case when obslog is null then :obslog");
    update.Add("                else obslog || chr(13) || chr(10) || coalesce(:obslog, '') end");
    update.Add(" WHERE codfil = :codfil AND sequen = :sequen");
    // The text goes to the query once, before the loop, so each cheque only sets parameters and
    // runs the same prepared statement.
    update.MoveToQuery();
    atualiza->SetAutoPrepare(true);
    for (int i = 0; i < pCheques.Count(); ++i) {
        const TCheque& cheque = *pCheques[i];
        if (!cheque.Update)
            continue;
        // A column added to the UPDATE also needs an entry in ColunasCheque, or its parameter is
        // never filled.
        SetParamCheque(update, cheque, pTransacao);
        atualiza->ExecSQL();
    }

    // Step 2.
    auto insere = CriaQuery(TransacaoBanco);
    TSqlAdd insert(insere.get(), true);
    // Names and parameters come from the same table, so both lists keep the same order and a new
    // column needs only one entry there.
    insert.Add("INSERT INTO KV_CHR (" + ListaColunas<TLinhaCheque>(ColunasCheque) + ")");
    insert.Add(" VALUES (" + ListaColunas<TLinhaCheque>(ColunasCheque, ":") + ")");
    insert.MoveToQuery();
    insere->SetAutoPrepare(true);
    for (int i = 0; i < pCheques.Count(); ++i) {
        TCheque& cheque = *pCheques[i];
        if (cheque.Update)
            continue;
        // The number is drawn before the parameters are set because SEQUEN is read from the
        // cheque. It stays in the caller's object; Update is not changed, so passing the same list
        // again would insert the cheques once more under new numbers.
        cheque.Sequen = Util()->ProximoCodigo("KV_CHR", cheque.Filial);
        SetParamCheque(insert, cheque, pTransacao);
        insere->ExecSQL();
    }
}

// Moves the cheques to the withdrawal bearer of the transaction's branch; without a transaction
// the branch is looked up as empty text. The first failure ends the loop and is reported in
// pRetorno, with the updates before it still pending in the transaction.
void TChequeSaveDAO::PersisteRetiradaCheque(TKorvelList<TCheque>& pCheques, TTransacao* pTransacao,
                                            TRetorno& pRetorno) {
    // Step 1.
    pRetorno = {tfOk, {}};
    // Remembers the cheque being worked on for the error message. It is still null if the bearer
    // lookup or the preparation of the statement fails.
    const TCheque* atual = nullptr;
    try {
        // Step 2.
        const std::unique_ptr<TPortador> portador =
            Util()->GetPortadorRetiradaCheque(pTransacao ? pTransacao->Filial : std::string());
        // Step 3.
        auto q = CriaQuery(TransacaoBanco);
        TSqlAdd sql(q.get(), true);
        sql.Add("UPDATE KV_CHR SET PORTAD = :PORTAD, TIPCOB = :TIPCOB");
        // The row is found by bank, agency, account and cheque number, not by CODFIL and SEQUEN,
        // so the cheques need no stored key. Rows with a SEQCAN are left alone.
        sql.Add(" WHERE CODBCO = :CODBCO AND CODAGE = :CODAGE AND NUMCON = :NUMCON AND NUMCHE = :NUMCHE");
        sql.Add("   AND SEQCAN IS NULL");
        sql.MoveToQuery();
        q->SetAutoPrepare(true);
        // Step 4.
        for (int i = 0; i < pCheques.Count(); ++i) {
            TCheque& cheque = *pCheques[i];
            atual = &cheque;
            // A cheque may arrive without a bearer, and the assignments below need one to write
            // to.
            if (!cheque.Portador)
                cheque.AssumePortador(std::make_unique<TPortador>());
            // The cheque in memory changes before its row does, and keeps the new bearer even if
            // the update then fails.
            cheque.Portador->Codigo = portador->Codigo;
            cheque.Portador->TipoPortador = portador->TipoPortador;
            SetParamRetiradaCheque(sql, cheque);
            q->ExecSQL();
        }
    } catch (const std::exception& e) {
        // Step 5.
        pRetorno.Tipo = tfErro;
        // The key in the message is agency, account and number run together: 0001, 12345 and 77
        // show as 00011234577.
        if (atual)
            pRetorno.Mensagem = "Erro ao persistir Retirada de Cheque (Chave=" + atual->Agencia + atual->NumeroConta +
                                atual->NumeroCheque + "). " + CrLf + "Mensagem: " + e.what() + ".";
        else
            pRetorno.Mensagem =
                std::string("Erro ao persistir Retirada de Cheque. ") + CrLf + "Mensagem: " + e.what() + ".";
        GravaLog(pRetorno.Mensagem, true);
    }
}

// Hands every entry of the table to the statement, whichever of the two it is; an UPDATE takes
// only the columns it names.
void TChequeSaveDAO::SetParamCheque(TSqlAdd& pQuery, const TCheque& pCheque, const TTransacao* pTransacao) {
    PreencheColunas<TLinhaCheque>(pQuery, ColunasCheque, TLinhaCheque{pCheque, pTransacao});
}

// The cheque must have a bearer by now; PersisteRetiradaCheque sees to that before calling. The
// first two values are the new ones, the other four find the row.
void TChequeSaveDAO::SetParamRetiradaCheque(TSqlAdd& pSqlAdd, const TCheque& pCheque) {
    pSqlAdd.SetParam("PORTAD", pCheque.Portador->Codigo);
    pSqlAdd.SetParam("TIPCOB", TEnum::TipoPortadorToStr(pCheque.Portador->TipoPortador));
    pSqlAdd.SetParam("CODBCO", pCheque.CodigoBancario);
    pSqlAdd.SetParam("CODAGE", pCheque.Agencia);
    pSqlAdd.SetParam("NUMCON", pCheque.NumeroConta);
    pSqlAdd.SetParam("NUMCHE", pCheque.NumeroCheque);
}
