/*
 * Writes a list of third-party receipts to KV_RTT in two passes: an INSERT for each ordinary
 * receipt, then an UPDATE of the reversal columns for each record marked Estorno.
 * ColunasRecebimento drives the insert: the same array gives the column list, the parameter list
 * and the values, so the three cannot drift apart. User, checkout and closing time come from the
 * checkout transaction, which may be null. The first exception ends both passes and is turned into
 * the result and a log entry.
 */
#include "fiscal/documents/KVURecebimentoDeTerceiroSaveDAO.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "fiscal/documents/KVUColunasSQL.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVURecebimentoDeTerceiro.h"
#include "shared/domain/KVUTransacao.h"

#include <array>
#include <exception>

namespace {

using V = TValorColuna;
using TNulo = TNuloColuna;

// The source of one KV_RTT row. It only refers to the receipt, so it must not outlive the call
// that fills the parameters. T may be null, and the column rules that use it test for that.
struct TLinhaRecebimento {
    const TRecebimentoDeTerceiro& R;
    const TTransacao* T;
};

// Null when there is no transaction and also when the transaction has no user, so callers need a
// single test for both cases.
const TUsuario* UsuarioDe(const TTransacao* t) {
    return t ? t->Usuario : nullptr;
}

// KV_RTT, in the sequence of the insert; the reversal columns stay NULL here.
const auto ColunasRecebimento = std::to_array<TColunaSQL<TLinhaRecebimento>>({
    {"CODFIL", [](const TLinhaRecebimento& l) -> V { return l.R.Filial; }},
    {"SEQUEN", [](const TLinhaRecebimento& l) -> V { return l.R.Sequenciador; }},
    {"DATINC", [](const TLinhaRecebimento&) -> V { return V::Nulo<TDateTime>(); }},
    {"ATU_EM", [](const TLinhaRecebimento&) -> V { return V::Nulo<TDateTime>(); }},
    {"CODAVU", [](const TLinhaRecebimento& l) -> V { return l.R.CodigoAvulso; }},
    {"TIPRTT", [](const TLinhaRecebimento& l) -> V { return l.R.CorrespondenteBancarioChave; }},
    {"CONTRA", [](const TLinhaRecebimento& l) -> V { return l.R.NrContrato; }},
    {"NUMPAR", [](const TLinhaRecebimento& l) -> V { return l.R.Parcela; }},
    {"DATVEN", [](const TLinhaRecebimento& l) -> V { return l.R.DataVencimento; }, TNulo::QuandoZero},
    {"DATPGT", [](const TLinhaRecebimento& l) -> V { return l.R.DataPagamento; }, TNulo::QuandoZero},
    {"DATOPE", [](const TLinhaRecebimento& l) -> V { return l.T ? l.T->Fim : TDateTime(); }, TNulo::QuandoZero},
    {"VLRPAR", [](const TLinhaRecebimento& l) -> V { return l.R.ValorDocumento; }},
    {"VLRPGT", [](const TLinhaRecebimento& l) -> V { return l.R.ValorCobrado; }},
    {"CUPFIS", [](const TLinhaRecebimento& l) -> V { return l.T ? l.T->CupFis() : ""; }},
    {"NUMECF", [](const TLinhaRecebimento& l) -> V { return l.T ? l.T->NumeroECF : ""; }},
    {"FILUSU", [](const TLinhaRecebimento& l) -> V { return UsuarioDe(l.T) ? UsuarioDe(l.T)->GetFilial() : ""; }},
    {"CODUSU", [](const TLinhaRecebimento& l) -> V { return UsuarioDe(l.T) ? UsuarioDe(l.T)->GetCodigo() : ""; }},
    {"AUTORI", [](const TLinhaRecebimento& l) -> V { return l.R.NrAutorizacao; }},
    {"FLGEST", [](const TLinhaRecebimento& l) -> V { return TEnum::StatusRecebimentoTerceiroToStr(l.R.Situacao); }},
    {"CODBAR", [](const TLinhaRecebimento& l) -> V { return l.R.Barras; }},
    {"VLRDES", [](const TLinhaRecebimento& l) -> V { return l.R.ValorDesconto + l.R.ValorDeducoes; }},
    {"VLRACR", [](const TLinhaRecebimento& l) -> V { return l.R.ValorAcrescimos + l.R.ValorJurosMultas; }},
    {"NUMDOC", [](const TLinhaRecebimento& l) -> V { return l.R.Documento; }},
    {"CODBCO", [](const TLinhaRecebimento& l) -> V { return l.R.CodigoBanco; }},
    {"ECFEST", [](const TLinhaRecebimento&) -> V { return ""; }},
    {"DATEST", [](const TLinhaRecebimento&) -> V { return V::Nulo<TDateTime>(); }},
    {"FILUSU_EST", [](const TLinhaRecebimento&) -> V { return ""; }},
    {"CODUSU_EST", [](const TLinhaRecebimento&) -> V { return ""; }},
    {"TRN_ID",
     [](const TLinhaRecebimento& l)
         -> V { return l.T ? V(static_cast<long long>(l.T->IdNoServidor)) : V::Nulo<long long>(); }},
    {"OBSERV", [](const TLinhaRecebimento& l) -> V { return l.R.Observacao; }},
});

} // namespace

// pDB is dereferenced at once for its transaction and connection, so it must not be null. Both are
// taken here a single time; a later change of them in pDB is not seen.
TRecebimentoDeTerceiroSaveDAO::TRecebimentoDeTerceiroSaveDAO(TConexaoLojaneBancoDAO* pDB)
    : DB(pDB), TransacaoBanco(pDB->TransacaoBancoDAO()) {
    Conn = pDB->Conn();
}

// Asked for at each use and not kept, so that nothing is looked up while every receipt already has
// its key.
TLojaneUtilDAO* TRecebimentoDeTerceiroSaveDAO::Util() const {
    return GetLojaneUtilDAO(Controlador());
}

void TRecebimentoDeTerceiroSaveDAO::PersisteRecebimento(TKorvelList<TRecebimentoDeTerceiro>& pRecebimentos,
                                                        TTransacao* pTransacao, TRetorno& pRetorno) {
    // Step 1.
    pRetorno = {tfOk, {}};
    // Covers both passes: a receipt that fails also keeps the following ones and all reversals
    // from being written. Nothing is rolled back here; statements already executed stay in the
    // transaction for its owner to decide on by the result.
    try {
        // Step 2.
        for (int i = 0; i < pRecebimentos.Count(); ++i) {
            TRecebimentoDeTerceiro& recebimento = *pRecebimentos[i];
            // Reversals wait for the second pass, so that one can find its row even when the
            // receipt itself was inserted by this same call.
            if (recebimento.Estorno)
                continue;
            auto q = CriaQuery(TransacaoBanco);
            TSqlAdd sql(q.get(), true);
            // Both lists come from the same array in the same order: CODFIL, SEQUEN in the first
            // line stand against :CODFIL, :SEQUEN in the second.
            sql.Add("INSERT INTO KV_RTT (" + ListaColunas<TLinhaRecebimento>(ColunasRecebimento) + ")");
            sql.Add(" VALUES (" + ListaColunas<TLinhaRecebimento>(ColunasRecebimento, ":") + ")");
            sql.MoveToQuery();
            // Also gives the receipt its key when it has none, so it has to run before ExecSQL.
            SetParamRecebimento(sql, recebimento, pTransacao);
            q->ExecSQL();
        }
        // Step 3.
        for (int i = 0; i < pRecebimentos.Count(); ++i) {
            const TRecebimentoDeTerceiro& recebimento = *pRecebimentos[i];
            if (!recebimento.Estorno)
                continue;
            auto q = CriaQuery(TransacaoBanco);
            TSqlAdd sql(q.get(), true);
            // Touches only the status and the reversal columns; the amounts, dates and user of the
            // original receipt stay as they were inserted.
            sql.Add("UPDATE KV_RTT SET FLGEST = :FLGEST, DATEST = :DATEST, FILUSU_EST = :FILUSU_EST,");
            sql.Add("       CODUSU_EST = :CODUSU_EST, ECFEST = :ECFEST");
            sql.Add(" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN");
            sql.MoveToQuery();
            // Who reverses is the user of the current transaction. Without one, the user and
            // checkout columns are given empty text.
            const TUsuario* usuario = UsuarioDe(pTransacao);
            sql.SetParam("FLGEST", TEnum::StatusRecebimentoTerceiroToStr(recebimento.Situacao));
            sql.SetParam("DATEST", pTransacao ? pTransacao->Fim : TDateTime(), true);
            sql.SetParam("FILUSU_EST", usuario ? usuario->GetFilial() : std::string());
            sql.SetParam("CODUSU_EST", usuario ? usuario->GetCodigo() : std::string());
            sql.SetParam("ECFEST", pTransacao ? pTransacao->NumeroECF : std::string());
            // Branch and sequence must be those of the stored receipt; unlike in the insert, a
            // blank Sequenciador gets no new key here.
            sql.SetParam("CODFIL", recebimento.Filial);
            sql.SetParam("SEQUEN", recebimento.Sequenciador);
            q->ExecSQL();
        }
    } catch (const std::exception& e) {
        // Step 4.
        pRetorno.Mensagem = std::string("Erro ao gravar recebimento de terceiro: ") + e.what();
        GravaLog(pRetorno.Mensagem, true);
        pRetorno.Tipo = tfErro;
    }
}

// The receipt is not const because a new key is written back into it: after the call the caller's
// record carries the SEQUEN its row was given.
void TRecebimentoDeTerceiroSaveDAO::SetParamRecebimento(TSqlAdd& pSqlAdd, TRecebimentoDeTerceiro& pRecebimento,
                                                        const TTransacao* pTransacao) {
    // A sequence of blanks counts as missing; one that is filled is used unchanged. This must come
    // before the columns are filled, since SEQUEN is read from the record.
    if (Trim(pRecebimento.Sequenciador).empty())
        pRecebimento.Sequenciador = Util()->ProximoCodigo("KV_RTT", pRecebimento.Filial);
    // Some columns join two amounts: a ValorDesconto of 5.00 and a ValorDeducoes of 1.50 go into
    // VLRDES as 6.50, and VLRACR adds ValorAcrescimos and ValorJurosMultas in the same way.
    PreencheColunas<TLinhaRecebimento>(pSqlAdd, ColunasRecebimento, TLinhaRecebimento{pRecebimento, pTransacao});
}
