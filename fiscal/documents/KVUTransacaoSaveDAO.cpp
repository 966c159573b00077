/*
 * Stores a checkout transaction as a KV_LID row or, when that fails and the object asks for it,
 * keeps the failure in KV_LCF and KV_ERR. PersisteTransacao looks the key up, inserts, then marks
 * earlier KV_LCF rows executed; an exception on the way goes to RegistraFalha, which restarts the
 * connection's transaction and writes through GravaErroTransacao. Both inserts take their values
 * by name from one column table, where the object's Erro turns some columns to NULL, so it must be
 * settled first. The lookup may flip the sign of IdNoServidor, and later steps use it as it then
 * stands.
 */
#include "fiscal/documents/KVUTransacaoSaveDAO.h"

#include "fiscal/documents/KVUColunasSQL.h"
#include "fiscal/documents/KVUCopiaTransacaoGravada.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"
#include "shared/db/KVUSQLAD.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

#include <array>
#include <span>

namespace {

using C = TTransacao;
using V = TValorColuna;
constexpr TNuloColuna Zero = TNuloColuna::QuandoZero;

// The null test comes first, so the casts see a real document; a document that is neither a coupon
// nor electronic gives an empty series, unlike the "--" of a missing one.
V Serie(const C& t) {
    if (!t.DocEmitido)
        return "--";
    if (dynamic_cast<const TCupomFiscal*>(t.DocEmitido))
        return "CF";
    if (dynamic_cast<const TDocEmitidoEletronico*>(t.DocEmitido))
        return t.DocEmitido->SerieInterna;
    return std::string();
}

// A value only while the transaction's Erro is as asked; NULL of the same type otherwise.
template <bool ComErro, class T> V Se(const C& t, T pValor) {
    // The caller has already worked out pValor, whichever way Erro stands, so an argument that
    // reads through Usuario or TransacaoOrigem needs its own null test.
    if (t.Erro == ComErro)
        return V(pValor);
    return V::Nulo<T>();
}

// The parameters in the order of the KV_LID columns; the rows under "with Erro" give NULL
// while Erro is clear and those under "without Erro" while it is set.
const auto ColunasTransacao = std::to_array<TColunaSQL<C>>({
    {"CODFIL", [](const C& t) -> V { return t.Filial; }},
    {"NUMECF", [](const C& t) -> V { return t.NumeroECF; }},
    {"TRN_ID", [](const C& t) -> V { return static_cast<long long>(t.IdNoServidor); }},
    {"CODSER", Serie},
    {"CUPFIS", [](const C& t) -> V { return t.CupFis(); }},
    {"DATHOR", [](const C& t) -> V { return t.Inicio; }, Zero},
    {"TIPOPE", [](const C& t) -> V { return t.GetTipoTransacaoStr(); }},
    {"VLROPE", [](const C& t) -> V { return t.Valor; }},
    {"RELEAS", [](const C& t) -> V { return t.Release; }},
    {"VERBAS", [](const C& t) -> V { return t.VersaoBancoDados; }, Zero},
    {"CONGNF", [](const C& t) -> V { return t.GNF; }, Zero},
    {"CONGRG", [](const C& t) -> V { return t.GRG; }, Zero},
    {"CONCDC", [](const C& t) -> V { return t.CDC; }, Zero},
    {"TIPDOC", [](const C& t) -> V { return t.GetTipDocStr(); }},
    {"CONCOO", [](const C& t) -> V { return t.COO; }, Zero},
    {"CONCCF", [](const C& t) -> V { return t.CCF; }, Zero},
    {"FILPED", [](const C&) -> V { return V::Nulo<std::string>(); }},
    {"TIPPED", [](const C&) -> V { return V::Nulo<std::string>(); }},
    {"NUMPED", [](const C&) -> V { return V::Nulo<std::string>(); }},
    {"BUILD", [](const C&) -> V { return V::Nulo<int>(); }},
    {"CAI_ID", [](const C& t) -> V { return t.CaixaId; }, Zero},
    // With Erro set.
    {"FLGEST", [](const C& t) -> V { return Se<true>(t, std::string("T")); }},
    {"FILUSU", [](const C& t) -> V { return Se<true>(t, t.Usuario ? t.Usuario->GetFilial() : std::string()); }},
    {"CODUSU", [](const C& t) -> V { return Se<true>(t, t.Usuario ? t.Usuario->GetCodigo() : std::string()); }},
    {"FLGCAN", [](const C&) -> V { return V::Nulo<std::string>(); }},
    {"FLGPRO", [](const C&) -> V { return V::Nulo<std::string>(); }},
    {"FLGEXE", [](const C&) -> V { return V::Nulo<std::string>(); }},
    {"SISORI", [](const C& t) -> V { return Se<true>(t, std::string("M")); }},
    // With Erro clear.
    {"DATEXE", [](const C&) -> V { return V::Nulo<TDateTime>(); }},
    {"LIDPOS", [](const C& t) -> V { return Se<false>(t, std::string("F")); }},
    {"VERSAO", [](const C& t) -> V { return Se<false>(t, t.VersaoSistema); }},
    {"INSTAL", [](const C& t) -> V { return Se<false>(t, t.NumeroInstalacao); }, Zero},
    {"VQ7_ID", [](const C& t) -> V { return Se<false>(t, static_cast<long long>(t.Id)); }, Zero},
    {"FILORI",
     [](const C& t) -> V { return Se<false>(t, t.TransacaoOrigem ? t.TransacaoOrigem->Filial : std::string()); }},
    {"ECFORI",
     [](const C& t) -> V { return Se<false>(t, t.TransacaoOrigem ? t.TransacaoOrigem->NumeroECF : std::string()); }},
    {"ID_ORI",
     [](const C& t) -> V {
         // Written out instead of using Se, because a missing origin has to give NULL: a fallback
         // number passed to Se would be stored as if it were an id.
         if (t.Erro || !t.TransacaoOrigem)
             return V::Nulo<long long>();
         return static_cast<long long>(t.TransacaoOrigem->IdNoServidor);
     }},
});

// Each name becomes both a column and a placeholder, so it needs an entry in ColunasTransacao.
// Values are bound by name, so the order here need not follow that table.
constexpr std::array ColunasLid{"CODFIL", "NUMECF", "TRN_ID", "CODSER", "CUPFIS", "DATHOR", "TIPOPE", "VLROPE",
                                "DATEXE", "FILORI", "ECFORI", "ID_ORI", "LIDPOS", "VERSAO", "RELEAS", "VERBAS",
                                "CONGNF", "CONGRG", "CONCDC", "TIPDOC", "CONCOO", "CONCCF", "FILPED", "TIPPED",
                                "NUMPED", "BUILD",  "INSTAL", "VQ7_ID", "CAI_ID"};

// SEQUEN is not in this list, which is why GravaErro has to read it back after the insert. VERSAO
// is a column for Erro clear, so it goes in as NULL when GravaErro, which sets Erro, does the
// insert.
constexpr std::array ColunasLcf{"CODFIL", "FLGEST", "NUMECF", "CUPFIS", "DATHOR", "CODSER", "CODUSU",
                                "FILUSU", "TRN_ID", "TIPOPE", "FLGCAN", "FLGPRO", "FLGEXE", "VLROPE",
                                "VERSAO", "RELEAS", "VERBAS", "CONGNF", "CONGRG", "CONCDC", "TIPDOC",
                                "CONCOO", "CONCCF", "FILPED", "TIPPED", "NUMPED", "BUILD",  "SISORI"};

// The same pass builds both lists, which keeps columns and placeholders in step: CODFIL and NUMECF
// give "(CODFIL, NUMECF) VALUES (:CODFIL, :NUMECF)". Names go into the text unquoted, so they must
// be constants of the program, and the list must not be empty.
std::string Insert(const char* pTabela, std::span<const char* const> pColunas) {
    std::string colunas, valores;
    for (const char* coluna : pColunas) {
        if (!colunas.empty()) {
            colunas += ", ";
            valores += ", ";
        }
        colunas += coluna;
        valores += std::string(":") + coluna;
    }
    return std::string("INSERT INTO ") + pTabela + " (" + colunas + ") VALUES (" + valores + ")";
}

// The duplicate of the KV_LID key, as the server names it.
bool ViolaPkLid(const EDbError& e) {
    // 23505 is PostgreSQL's unique violation, which any unique index can raise, so the
    // constraint's name is needed too. It is upper-cased because PostgreSQL folds unquoted names
    // to lower case.
    return e.SqlState() == "23505" && UpperCase(e.ConstraintName()) == "PK_LID";
}

} // namespace

// The pointer is read at once, so it must not be null. Working on its connection puts the writes
// here in the same database transaction as the caller's.
TTransacaoSaveDAO::TTransacaoSaveDAO(TTransacaoBancoDAO* pTransacao) : Transacao(pTransacao) {
    Conn = pTransacao->Conn();
}

TTransacaoSaveDAO::~TTransacaoSaveDAO() = default;

void TTransacaoSaveDAO::PreencheParametrosTransacao(TSqlAdd& SqlAdd, const TTransacao& pTransacao) {
    PreencheColunas<C>(SqlAdd, ColunasTransacao, pTransacao);
}

// Finding the key is not enough: the row counts as this transaction only if its id, installation,
// type and coupon number agree as well. With no row, both flags stay false.
TRetornoExisteTransacao TTransacaoSaveDAO::ExisteTransacao(TTransacao& pTransacao, bool pProcessaErroDuplicacao) {
    // Step 1.
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT CODSER, CUPFIS, TIPOPE, VLROPE, VQ7_ID, INSTAL FROM KV_LID");
    sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND TRN_ID = :TRN_ID");
    sql.SetParam("CODFIL", pTransacao.Filial);
    sql.SetParam("NUMECF", pTransacao.NumeroECF);
    sql.SetParam("TRN_ID", static_cast<long long>(pTransacao.IdNoServidor));
    q->Open();
    // Step 2.
    TRetornoExisteTransacao r;
    if (q->IsEmpty())
        return r;
    // Step 3.
    r.ExistePK = true;
    const std::string cupfis = q->FieldByName("CUPFIS").AsString();
    // A stored coupon number of "------" matches whatever number the object has; the other three
    // comparisons must still hold.
    r.JaProcessada = q->FieldByName("VQ7_ID").AsLargeInt() == pTransacao.Id &&
                     q->FieldByName("INSTAL").AsInteger() == pTransacao.NumeroInstalacao &&
                     q->FieldByName("TIPOPE").AsString() == pTransacao.GetTipoTransacaoStr() &&
                     (cupfis == pTransacao.CupFis() || cupfis == "------");
    // Step 4.
    if (!r.JaProcessada && pProcessaErroDuplicacao) {
        // If id 120 belongs to another transaction, the object goes on with -120. Should that row
        // be this same transaction, stored so on an earlier run, it is reported as processed; if
        // there is none, the insert that follows uses -120. Passing false limits this to one flip,
        // so two foreign rows cannot make it recurse forever.
        pTransacao.IdNoServidor = -pTransacao.IdNoServidor;
        return ExisteTransacao(pTransacao, false);
    }
    return r;
}

bool TTransacaoSaveDAO::ExisteLcf(const TTransacao& pTransacao) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT COUNT(*) AS NRO FROM KV_LCF");
    sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND TRN_ID = :TRN_ID");
    sql.SetParam("CODFIL", pTransacao.Filial);
    sql.SetParam("NUMECF", pTransacao.NumeroECF);
    sql.SetParam("TRN_ID", static_cast<long long>(pTransacao.IdNoServidor));
    q->Open();
    return q->FieldByName("NRO").AsInteger() > 0;
}

// The message is part of the match, so repeating a failure adds nothing, while a different message
// adds another KV_ERR row under the same KV_LCF row.
bool TTransacaoSaveDAO::ExisteERR(const TTransacao& pTransacao, const std::string& pSEQLCF,
                                  const std::string& pMensagem) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT COUNT(*) AS NRO FROM KV_ERR");
    sql.Add(" WHERE CODFIL = :CODFIL AND SEQLCF = :SEQLCF AND TXTERR = :TXTERR");
    sql.SetParam("CODFIL", pTransacao.Filial);
    sql.SetParam("SEQLCF", pSEQLCF);
    sql.SetParam("TXTERR", pMensagem);
    q->Open();
    return q->FieldByName("NRO").AsInteger() > 0;
}

// Leaves the commit to the caller; RegistraFalha does its own after a tfOk. An exception from
// GravaErro ends here as a result, so callers must look at Tipo.
TRetorno TTransacaoSaveDAO::GravaErroTransacao(TTransacao& pTransacao, const std::string& pMensagem) {
    TRetorno r;
    try {
        r = GravaSobPontoDeSalvamento(Conn, [&] { return GravaErro(pTransacao, pMensagem); });
    } catch (const std::exception& e) {
        r = {tfErro, "Erro ao gravar a transacao " + pTransacao.Chave + ": " + e.what()};
        GravaLog(r.Mensagem, true);
    }
    return r;
}

// A KV_LCF row that already exists keeps its columns as they are, and only the message is added
// beneath it. Both existence checks make the call repeatable without duplicates.
TRetorno TTransacaoSaveDAO::GravaErro(TTransacao& pTransacao, const std::string& pMensagem) {
    // Step 1.
    pTransacao.Erro = true;
    auto q = CriaQuery();
    // Step 2.
    if (!ExisteLcf(pTransacao)) {
        TSqlAdd sql(q.get(), false);
        sql.Add(Insert("KV_LCF", ColunasLcf));
        // Erro was set in step 1, so FLGEST goes in as "T" and SISORI as "M"; filling the
        // parameters before that would send NULL for both.
        PreencheParametrosTransacao(sql, pTransacao);
        q->ExecSQL();
    }
    // Step 3: SEQUEN is blank-padded to a fixed width, so the greatest text is the last row.
    q->SQL().Clear();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("SELECT MAX(SEQUEN) AS SEQLCF FROM KV_LCF");
        sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND TRN_ID = :TRN_ID");
        sql.SetParam("CODFIL", pTransacao.Filial);
        sql.SetParam("NUMECF", pTransacao.NumeroECF);
        sql.SetParam("TRN_ID", static_cast<long long>(pTransacao.IdNoServidor));
        q->Open();
    }
    // Copied out before the query is closed and its text replaced for the next statement.
    const std::string seqlcf = q->FieldByName("SEQLCF").AsString();
    q->Close();
    // Step 4: the copy of the markup never holds passwords or card data.
    if (!ExisteERR(pTransacao, seqlcf, pMensagem)) {
        q->SQL().Clear();
        TSqlAdd sql(q.get(), false);
        sql.Add("INSERT INTO KV_ERR (CODFIL, SEQLCF, TXTERR, XMLTRA) VALUES (:CODFIL, :SEQLCF, :TXTERR, :XMLTRA)");
        sql.SetParam("CODFIL", pTransacao.Filial);
        sql.SetParam("SEQLCF", seqlcf);
        sql.SetParam("TXTERR", pMensagem);
        // A long text; an empty copy is NULL.
        q->ParamByName("XMLTRA").SetAsMemo(CopiaTransacaoGravada(pTransacao.XML));
        q->ExecSQL();
    }
    // Step 5.
    return {tfOk, {}};
}

// The lookup has to precede the insert and the update, since it settles the sign of the id that
// both use. A tfOk is not yet committed: that is left to the caller.
TRetorno TTransacaoSaveDAO::PersisteTransacao(TTransacao& pTransacao, bool pProcessaErroDuplicacao) {
    TRetorno r;
    try {
        // Step 1.
        if (ExisteTransacao(pTransacao, pProcessaErroDuplicacao).JaProcessada)
            return {tfJaExiste, {}};
        // Steps 2 and 3.
        if (!InsereLid(pTransacao, pProcessaErroDuplicacao, r))
            return r;
        // Step 4.
        MarcaLcfExecutada(pTransacao, pProcessaErroDuplicacao);
        // Step 5.
        return {tfOk, {}};
    } catch (const std::exception& e) {
        return RegistraFalha(pTransacao, e.what());
    }
}

// Has three ways out: true after the insert, false with pRetorno filled, or an exception that
// PersisteTransacao turns into a recorded or logged failure.
bool TTransacaoSaveDAO::InsereLid(TTransacao& pTransacao, bool pProcessaErroDuplicacao, TRetorno& pRetorno) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add(Insert("KV_LID", ColunasLid));
    PreencheParametrosTransacao(sql, pTransacao);
    try {
        q->ExecSQL();
        return true;
    } catch (const EDbError& e) {
        if (!ViolaPkLid(e))
            throw;
        // Another writer took the key between the check and the insert: judged again after a restart, which
        // discards what the caller had written in the transaction.
        ReiniciaTransacao();
        // PostgreSQL refuses further statements after an error until a rollback, so this query
        // depends on the restart above. It may also flip the id: if 120 was just taken and -120 is
        // free, the object keeps -120, but the insert is not tried again here and the original
        // error is raised.
        if (ExisteTransacao(pTransacao, pProcessaErroDuplicacao).JaProcessada) {
            pRetorno = {tfJaExiste, {}};
            return false;
        }
        // The key belongs to another transaction and this one was not stored: a failure of the insert.
        throw;
    }
}

// An earlier failure may have been recorded under either sign. If the object now has -120, TRN_ID
// is -120 and TRN_ID_NEG is 120, so a row left under 120 is marked too. Finding no row is normal
// and raises nothing.
void TTransacaoSaveDAO::MarcaLcfExecutada(const TTransacao& pTransacao, bool pProcessaErroDuplicacao) {
    auto q = CriaQuery();
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE KV_LCF SET FLGEST = NULL, FLGEXE = 'T'");
    sql.Add(" WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF");
    if (pProcessaErroDuplicacao)
        sql.Add("   AND (TRN_ID = :TRN_ID OR TRN_ID = :TRN_ID_NEG)");
    else
        sql.Add("   AND TRN_ID = :TRN_ID");
    sql.SetParam("CODFIL", pTransacao.Filial);
    sql.SetParam("NUMECF", pTransacao.NumeroECF);
    sql.SetParam("TRN_ID", static_cast<long long>(pTransacao.IdNoServidor));
    sql.SetParam("TRN_ID_NEG", static_cast<long long>(-pTransacao.IdNoServidor));
    q->ExecSQL();
}

TRetorno TTransacaoSaveDAO::RegistraFalha(TTransacao& pTransacao, const std::string& pErro) {
    const std::string mensagem = "Erro ao gravar a transacao " + pTransacao.Chave + ": " + pErro;
    // GravaErro here is the transaction's own flag, not this class's method. When it is clear
    // nothing is rolled back, so the caller still has the failed database transaction to end.
    if (!pTransacao.GravaErro) {
        GravaLog(mensagem, true);
        return {tfErro, mensagem};
    }
    try {
        pTransacao.Erro = true;
        // Clears the failed state so that new statements are accepted, and drops a KV_LID row
        // already inserted if the failure came later, in MarcaLcfExecutada. Without this the
        // commit below could keep that row beside the failure.
        ReiniciaTransacao();
        TRetorno r = GravaErroTransacao(pTransacao, mensagem);
        if (r.Tipo == tfOk) {
            r.Tipo = tfErroRegistrado;
            // Committing now keeps the record even if the caller rolls back on seeing the result.
            // A new transaction is then opened, so that the caller still finds one in progress.
            if (Conn->InTransaction()) {
                Conn->Commit();
                Conn->StartTransaction();
            }
        }
        return r;
    } catch (const std::exception& e) {
        // Reached when the rollback, commit or restart fails; errors of the write itself already
        // come back from GravaErroTransacao as tfErro.
        TRetorno r{tfErro, "Erro ao gravar erro de transacao" + pTransacao.Chave + ": " + e.what()};
        GravaLog(r.Mensagem, true);
        return r;
    }
}

void TTransacaoSaveDAO::ReiniciaTransacao() {
    // A caller working without a transaction is left without one: starting it here would leave
    // open work that the caller does not expect.
    if (!Conn->InTransaction())
        return;
    Conn->Rollback();
    Conn->StartTransaction();
}
