/*
 * Tries a login and a probe select on the connection shared through ConexaoFiscora, and answers
 * with an empty text or an error text. Connecting, creating the query and opening it each have
 * their own try block, so the text tells which step failed. These failures pass through Falha,
 * which logs the text and then closes the connection. Nothing here takes TravaConexaoFiscora
 * itself; ExecutaPassos can hold it around the call.
 */
#include "fiscal/interface/KVUTestaConexao.h"

#include "fiscal/interface/KVUConexaoFiscora.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "shared/log/KVUKorvelLog.h"

#include <memory>

namespace {

// A plain pointer, so joining it to another literal needs a std::string on one side.
const char* const Quebra = "\r\n";

// Closes the connection after a failure; a failure of its own is logged, the first one is answered.
void DesconectaAposFalha() {
    try {
        DesconectaBanco();
    } catch (const std::exception& e) {
        RegistraLog("TestaConexao: " + std::string(e.what()), nlErro);
    }
}

std::string Falha(const std::string& texto) {
    RegistraLog(texto, nlErro);
    DesconectaAposFalha();
    return texto;
}

} // namespace

// Missing arguments take precedence over pMensagem, which is then dropped. Type "ORA" with blank
// server and password gives the server line and the password line, in table order.
std::string DetalheErroConexao(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                               const std::string& pUsuario, const std::string& pSenha, const std::string& pMensagem) {
    const struct {
        bool Falta;
        const char* Linha;
    } faltas[] = {
        {Trim(pServidor).empty(), "Servidor não informado."},
        {pTipo == "PG" && Trim(pBanco).empty(), "Banco de dados não informado."},
        {Trim(pTipo).empty(), "Tipo de servidor não informado."},
        {Trim(pUsuario).empty(), "Usuário não informado."},
        {Trim(pSenha).empty(), "Senha não informada."},
    };
    std::string detalhe;
    for (const auto& f : faltas)
        if (f.Falta)
            detalhe += Quebra + std::string(f.Linha);
    if (!detalhe.empty())
        return detalhe;
    // ORA-01017 is Oracle's code for a refused login, and the last text is PostgreSQL's.
    if (ContainsText(pMensagem, "ORA-01017") || ContainsText(pMensagem, "unknown user name or password") ||
        ContainsText(pMensagem, "password authentication failed"))
        return Quebra + std::string("Usuário ou senha inválida. Conexão cancelada!");
    return Quebra + pMensagem;
}

std::string TestaConexaoBanco(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                              const std::string& pUsuario, const std::string& pSenha, const std::string& pRegistra) {
    // Exact match: "t" or "T " counts as no.
    const bool registra = pRegistra == "T";
    try {
        ConectaBanco(MontaCfgBancoDados(pServidor, pBanco, pTipo, UpperCase(pUsuario), pSenha), registra);
    } catch (const std::exception& e) {
        // For other types the message of the exception is neither answered nor logged.
        if (pTipo != "ORA")
            return Falha("Erro ao conectar-se com o banco de dados.");
        return Falha("Erro ao conectar-se com o banco de dados: " +
                     DetalheErroConexao(pServidor, pBanco, pTipo, pUsuario, pSenha, e.what()));
    }

    std::unique_ptr<TDbQuery> q;
    try {
        q = std::make_unique<TDbQuery>(ConexaoFiscora());
    } catch (const std::exception& e) {
        return Falha("Erro ao criar query dinâmica:" + std::string(Quebra) + e.what());
    }
    try {
        TDbConnection& conn = *ConexaoFiscora();
        if (!conn.InTransaction())
            conn.StartTransaction();
        // No row is read, so an empty table passes; the select merely has to open.
        q->SQL().Add(registra ? "Select * from kv_idf" : "Select * from kv_cfg");
        q->Open();
    } catch (const std::exception& e) {
        // The query uses the connection, so it is released before Falha disconnects.
        q.reset();
        return Falha("Erro ao executar comando sql:" + std::string(Quebra) + e.what());
    }
    q.reset();
    DesconectaBanco();
    return "";
}
