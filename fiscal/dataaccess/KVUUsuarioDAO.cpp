/*
 * Reads users of KV_USU by key, by nickname or by the connection's own login, and stores a changed
 * password. The lookups share one column list and one row mapper, so a column added to one must be
 * added to the other. The login lookup goes through the nickname lookup and raises the same
 * exception when there is no row.
 */
#include "fiscal/dataaccess/KVUUsuarioDAO.h"

#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUUsuario.h"

namespace {

// The spaces at both ends separate the list from SELECT and FROM when the text is joined.
const std::string kColunasUsuario = " FILUSU, CODUSU, APEUSU, NOMUSU, PERMIS ";

std::unique_ptr<TUsuario> UsuarioDaLinha(TDbQuery& q) {
    // The key is branch followed by code: "001" and "000001" give "001000001".
    auto u = std::make_unique<TUsuario>(q.FieldByName("FILUSU").AsString() + q.FieldByName("CODUSU").AsString());
    u->Nome = q.FieldByName("NOMUSU").AsString();
    u->Apelido = q.FieldByName("APEUSU").AsString();
    u->Permissoes = q.FieldByName("PERMIS").AsString();
    return u;
}

// The server may echo a failing row in its detail; no secret leaves in a message.
std::string SemSegredo(std::string pMensagem, const std::string& pSegredo) {
    // An empty text is found at every position, so the loop below would insert asterisks without
    // end.
    if (pSegredo.empty())
        return pMensagem;
    // The search resumes after the three asterisks just written; otherwise a secret such as "*"
    // would match its own mask forever.
    for (size_t p = pMensagem.find(pSegredo); p != std::string::npos; p = pMensagem.find(pSegredo, p + 3))
        pMensagem.replace(p, pSegredo.size(), "***");
    return pMensagem;
}

} // namespace

std::unique_ptr<TUsuario> TUsuarioDAO::ConsultaUsuario(const std::string& pFilUsu, const std::string& pCodUsu) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT" + kColunasUsuario + "FROM KV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU");
        sql.SetParam("FILUSU", pFilUsu);
        sql.SetParam("CODUSU", pCodUsu);
    });
    return q->IsEmpty() ? nullptr : UsuarioDaLinha(*q);
}

std::unique_ptr<TUsuario> TUsuarioDAO::ConsultaUsuarioPeloApelido(const std::string& pApelido) {
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT" + kColunasUsuario + "FROM KV_USU WHERE APEUSU = :APEUSU");
        sql.SetParam("APEUSU", pApelido);
    });
    if (q->IsEmpty())
        throw TKorvelException("Usuário \"" + pApelido + "\" não encontrado.");
    return UsuarioDaLinha(*q);
}

std::unique_ptr<TUsuario> TUsuarioDAO::ConsultaUsuarioConexao() {
    return ConsultaUsuarioPeloApelido(GetLojaneUtilDAO(Controlador)->GetApeusuConexao());
}

TRetorno TUsuarioDAO::TrocaSenha(const TUsuario& pUsuario, const std::string& pNovaSenha) {
    TRetorno r{tfOk, {}};
    // Checked outside the try, so a blank password raises instead of coming back as tfErro.
    if (Trim(pNovaSenha).empty())
        throw TKorvelException("Senha não pode ser vazia");
    try {
        auto q = FDB->NewQuery();
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE KV_USU SET CSENHA = :CSENHA WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU");
        sql.SetParam("CSENHA", pUsuario.Senha);
        sql.SetParam("FILUSU", pUsuario.GetFilial());
        sql.SetParam("CODUSU", pUsuario.GetCodigo());
        q->ExecSQL();
    } catch (const std::exception& e) {
        r.Tipo = tfErro;
        // Both the stored form and the typed password are masked, and before logging, so the log
        // and the caller get the same masked text.
        r.Mensagem = SemSegredo(
            SemSegredo("Erro ao alterar a senha no sistema: " + std::string(e.what()), pUsuario.Senha), pNovaSenha);
        GravaLog(r.Mensagem, true);
    }
    return r;
}
