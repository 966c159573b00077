/*
 * Serves the middleware store through one caller-driven transaction: key sequence checks, client
 * sessions and SQL scripts. Sequence and key queries are passed on to the utility DAO, while
 * session rows are written and read here. Script failures take a detour: the error handler records
 * them in StatusExecucao and MensagemExecucao, and ExecutaScript raises them once the script has
 * stopped.
 */
#include "fiscal/middleware/KVUMiddlewareDAO.h"

#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUSessaoMiddleware.h"
#include "fiscal/middleware/KVUUtilDAO.h"
#include "platform/rtl/Exception.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUSQLAD.h"

// A null transaction just leaves Conn null here, but NewScript, and with it ExecutaScript, needs a
// real one.
TMiddlewareDAO::TMiddlewareDAO(TTransacaoBancoDAO* pTransacao)
    : Transacao(pTransacao), FUtilDAO(TFabricaMiddlewareDAO::GetUtilDAO(pTransacao)) {
    Conn = pTransacao ? pTransacao->Conn() : nullptr;
}

// Defined here because the header only declares TUtilDAO, and the unique_ptr needs the complete
// type to delete it.
TMiddlewareDAO::~TMiddlewareDAO() = default;

int TMiddlewareDAO::GetAtualSequenceGuarda() {
    return FUtilDAO->GetAtualSequenceGuarda();
}
int TMiddlewareDAO::GetAtualSequenceInutilizacao() {
    return FUtilDAO->GetAtualSequenceInutilizacao();
}
int TMiddlewareDAO::GetAtualSequenceEventoNfe() {
    return FUtilDAO->GetAtualSequenceEventoNfe();
}
int TMiddlewareDAO::GetMaxIDGuarda() {
    return FUtilDAO->GetMaxIDGuarda();
}
int TMiddlewareDAO::GetMaxIDInutilizacao() {
    return FUtilDAO->GetMaxIDInutilizacao();
}
int TMiddlewareDAO::GetMaxIDEventoNfe() {
    return FUtilDAO->GetMaxIDEventoNfe();
}

// A sequence equal to the highest ID passes. One at 41 with a highest ID of 42 raises, since the
// next key drawn could collide with a row already stored.
void TMiddlewareDAO::ValidarSequenciadorBase() {
    if (GetAtualSequenceGuarda() < GetMaxIDGuarda())
        throw Exception("Sequenciador da tabela \"guarda\" não corresponde ao maior \"ID\" registrado.");
    if (GetAtualSequenceInutilizacao() < GetMaxIDInutilizacao())
        throw Exception("Sequenciador da tabela \"inutilizacao\" não corresponde ao maior \"ID\" registrado.");
    if (GetAtualSequenceEventoNfe() < GetMaxIDEventoNfe())
        throw Exception("Sequenciador da tabela \"evento\" não corresponde ao maior \"ID\" registrado.");
}

int64_t TMiddlewareDAO::GetProximoSessaoID() {
    return FUtilDAO->GetProximaSessao();
}

int64_t TMiddlewareDAO::RegistraAcesso(int pVersaoLayout, int pCodEmp, const std::string& pUserOS,
                                       TDateTime pDataSolicitacao, const std::string& pNomeMaquina, int pVersaoBase,
                                       const std::string& pNomeSistema, const std::string& pVersaoSistema,
                                       const std::string& pAssina) {
    try {
        // The id is drawn before the insert, so it can be returned without reading the new row
        // back.
        const int64_t id = GetProximoSessaoID();
        auto q = CriaQuery(Transacao);
        TSqlAdd sql(q.get(), false);
        sql.Add("INSERT INTO sessao (ses_id, ses_verlay, ses_useros, ses_datsol, ses_nommaq, ses_verbas, ses_nomsis,");
        sql.Add("  ses_versis, ses_assina, ses_ultace, ses_codemp)");
        sql.Add(" VALUES (:ses_id, :ses_verlay, :ses_useros, :ses_datsol, :ses_nommaq, :ses_verbas, :ses_nomsis,");
        // The last access comes from the server's clock, unlike ses_datsol, which the client
        // sends; GetSessao compares it with the server's date.
        sql.Add("  :ses_versis, :ses_assina, CURRENT_TIMESTAMP, :ses_codemp)");
        sql.SetParam("ses_id", static_cast<long long>(id));
        sql.SetParam("ses_verlay", pVersaoLayout);
        sql.SetParam("ses_useros", pUserOS);
        sql.SetParam("ses_datsol", pDataSolicitacao);
        sql.SetParam("ses_nommaq", pNomeMaquina);
        sql.SetParam("ses_verbas", pVersaoBase);
        sql.SetParam("ses_nomsis", pNomeSistema);
        sql.SetParam("ses_versis", pVersaoSistema);
        sql.SetParam("ses_assina", pAssina);
        sql.SetParam("ses_codemp", pCodEmp);
        q->ExecSQL();
        return id;
    } catch (const std::exception& e) {
        // Only the text survives: callers see one exception type whether the id, the SQL or the
        // connection failed.
        throw TKorvelException(e.what());
    }
}

// Counts calendar days, not hours: a session last used at 23:59 gives a difference of 1 at 00:01
// and is not found, while any use on the same day gives 0 and matches. Reading does not renew the
// session; AtualizaUltimoAcesso does that.
std::unique_ptr<TSessaoMiddleware> TMiddlewareDAO::GetSessao(int64_t pID) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("SELECT ses_id, ses_verlay, ses_codemp, ses_useros, ses_datsol, ses_nommaq, ses_verbas, ses_nomsis,");
    sql.Add("  ses_versis, ses_assina");
    sql.Add(" FROM sessao");
    sql.Add(" WHERE ses_id = :ses_id");
    // A NULL last access gives NULL here, which never matches.
    sql.Add("   AND CURRENT_DATE - CAST(ses_ultace AS date) < 1");
    sql.SetParam("ses_id", static_cast<long long>(pID));
    q->Open();
    if (q->IsEmpty())
        return nullptr;
    auto s = std::make_unique<TSessaoMiddleware>(std::to_string(q->FieldByName("ses_id").AsLargeInt()));
    s->VersaoLayout = q->FieldByName("ses_verlay").AsInteger();
    s->CodigoEmpresa = q->FieldByName("ses_codemp").AsInteger();
    s->UserOS = q->FieldByName("ses_useros").AsString();
    s->DataSolicitacao = q->FieldByName("ses_datsol").AsDateTime();
    s->NomeMaquina = q->FieldByName("ses_nommaq").AsString();
    s->VersaoBase = q->FieldByName("ses_verbas").AsInteger();
    s->NomeSistema = q->FieldByName("ses_nomsis").AsString();
    s->VersaoSistema = q->FieldByName("ses_versis").AsString();
    s->Assinatura = q->FieldByName("ses_assina").AsString();
    return s;
}

// The update has no date condition, so even a session of an earlier day becomes current again. A
// caller that wants the day limit kept has to get the session through GetSessao first.
void TMiddlewareDAO::AtualizaUltimoAcesso(int64_t pID) {
    auto q = CriaQuery(Transacao);
    TSqlAdd sql(q.get(), false);
    sql.Add("UPDATE sessao SET ses_ultace = CURRENT_TIMESTAMP WHERE ses_id = :ses_id");
    sql.SetParam("ses_id", static_cast<long long>(pID));
    q->ExecSQL();
}

// A descendant that wants another title can override this and still call RegistraErroScript for
// the marker test and the recording.
TScriptErrorAction TMiddlewareDAO::TrataErroScript(const EDbError& E, const std::string& pSQL) {
    return RegistraErroScript("Erro ao executar script.", E, pSQL);
}

TScriptErrorAction TMiddlewareDAO::RegistraErroScript(const std::string& pTitulo, const EDbError& E,
                                                      const std::string& pSQL) {
    // The marker may stand anywhere in the failing statement's text. Such a failure leaves
    // StatusExecucao and MensagemExecucao untouched, so ExecutaScript does not raise for it.
    if (pSQL.find("/*-- IGNORE ERRO --*/") != std::string::npos)
        return TScriptErrorAction::Continue;
    StatusExecucao = false;
    MensagemExecucao = pTitulo + "\r\nMensagem: " + Trim(E.Message()) + "\r\nSQL: \r\n" + pSQL;
    return TScriptErrorAction::Abort;
}

std::unique_ptr<TDbScript> TMiddlewareDAO::NewScript() {
    auto script = TFuncoesUniDAC::CriaScript(Transacao->Conn());
    // The handler holds this DAO's pointer, so the script must not outlive the DAO. It calls the
    // virtual TrataErroScript, which lets an override take effect.
    script->SetOnError([this](const EDbError& E, const std::string& pSQL) { return TrataErroScript(E, pSQL); });
    return script;
}

void TMiddlewareDAO::ExecutaScript(const std::string& pTexto) {
    // Cleared before each run; otherwise a failure of an earlier script would be raised again
    // after a successful one.
    StatusExecucao = true;
    MensagemExecucao.clear();
    auto script = NewScript();
    // Function bodies are stored as written: keep their plain line feeds.
    script->SQL().LineBreak = "\n";
    script->SQL().SetText(pTexto);
    script->Execute();
    // The handler only asks for the abort, so the failure is raised here, after Execute has
    // returned.
    if (!StatusExecucao)
        throw TKorvelException(MensagemExecucao);
}
