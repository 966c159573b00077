/*
 * Keeps the library's one database connection, from building its settings to opening, lending and
 * dropping it. ConectaBanco replaces the earlier connection, sets up Oracle or PostgreSQL, opens
 * it and on request records the access in a transaction of its own. ConexaoFiscora then lends it
 * out until DesconectaBanco rolls back what is still open and destroys it. The state is one static
 * object, and TravaConexaoFiscora supplies a mutex for callers.
 */
#include "fiscal/interface/KVUConexaoFiscora.h"

#include "platform/db/DbError.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/log/KVUKorvelLog.h"
#include "shared/system/KVUFuncoesVersao.h"

#include <atomic>
#include <memory>

namespace {

const char* const Quebra = "\r\n";
const char* const ErroConecta = "ERRO [Arquivo Conecta] Conectando a base de dados: ";
const char* const ErroGravaUid = "ERRO [Arquivo Conecta] Gravando KV_UID: ";

struct TEstadoConexao {
    std::unique_ptr<TDbConnection> Conexao;
    // Stays 0 until an access record answers it, and outlives disconnects and later connections
    // that record no access.
    std::atomic<int> VersaoBanco{0};
};

TEstadoConexao& Estado() {
    static TEstadoConexao e;
    return e;
}

std::string DetalheAbertura(const TCfgBancodeDados& cfg, const std::exception& e) {
    // Two known failures get a fixed text; Kind Other and other exception types fall through to
    // the exception's own words.
    if (const auto* c = dynamic_cast<const EDbConnectionError*>(&e)) {
        switch (c->Kind()) {
        case TDbConnectFailure::ServerUnreachable:
            return std::string(Quebra) + "Não foi possível conectar-se ao servidor!";
        case TDbConnectFailure::DatabaseMissing:
            return std::string(Quebra) + "Base de dados " + cfg.FDatabase + " não existe!";
        case TDbConnectFailure::Other:
            break;
        }
    }
    return Quebra + std::string(e.what());
}

std::unique_ptr<TDbConnection> NovaConexao(const TCfgBancodeDados& cfg) {
    auto conn = std::make_unique<TDbConnection>();
    conn->SetDatabase(cfg.FDatabase);
    conn->SetLoginPrompt(false);
    conn->SetUsername(cfg.FUsuario);
    conn->SetPassword(cfg.FSenha);
    conn->SpecificOptions().Clear();
    // Type 0 is Oracle, whose server text carries port and database: host "srv1" and database "KV"
    // give "srv1:1521:KV". Other numbers take the PostgreSQL branch.
    if (cfg.FTipo == 0) {
        conn->SetProviderName("Oracle");
        conn->SetServer(cfg.FHost + ":1521:" + cfg.FDatabase);
        conn->SpecificOptions().Add("Oracle.Direct=True");
    } else {
        conn->SetProviderName("PostgreSQL");
        conn->SetServer(cfg.FHost);
        conn->SpecificOptions().SetValue("PostgreSQL.Charset", "LATIN1");
        conn->SetPort(5432);
    }
    return conn;
}

} // namespace

TCfgBancodeDados MontaCfgBancoDados(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                                    const std::string& pUsuario, const std::string& pSenha) {
    TCfgBancodeDados cfg;
    cfg.FHost = pServidor;
    cfg.FDatabase = pBanco;
    const TEnumBancoDados tipo = TEnum::BancoDadosFromStr(pTipo);
    cfg.FTipo =
        tipo == TEnumBancoDados::TEnumBancoDados_Nenhum ? TCfgBancodeDados::TipoNenhum : TEnum::BancoDadosToInt(tipo);
    cfg.FUsuario = pUsuario;
    cfg.FSenha = pSenha;
    return cfg;
}

void ConectaBanco(const TCfgBancodeDados& pCfg, bool pRegistraAcesso) {
    RegistraLog("ConectaBanco - Início", nlDepurar);
    TEstadoConexao& estado = Estado();
    // Only one library connection exists at a time.
    estado.Conexao.reset();
    try {
        // Stored only once Open has succeeded, so after a failed attempt ConexaoFiscora answers
        // null.
        auto conn = NovaConexao(pCfg);
        conn->Open();
        estado.Conexao = std::move(conn);
    } catch (const std::exception& e) {
        throw Exception(ErroConecta + DetalheAbertura(pCfg, e));
    }

    if (pRegistraAcesso) {
        TDbConnection& conn = *estado.Conexao;
        try {
            conn.StartTransaction();
            estado.VersaoBanco = RegistraAcessoDLL(ObtemUsuarioWindows(), ObtemNomeComputador(), ObtemVersaoFiscora(),
                                                   pCfg.FTipo, conn, "FISCORA.DLL");
            conn.Commit();
        } catch (const std::exception& e) {
            // Built before the rollback, whose own failure is just logged, so the caller gets the
            // first cause. The opened connection stays in the state for DesconectaBanco to drop.
            const std::string msg = ErroGravaUid + std::string(Quebra) + e.what();
            if (conn.InTransaction()) {
                try {
                    conn.Rollback();
                } catch (const std::exception& r) {
                    // the session ends at the disconnect step, which drops the transaction with it
                    RegistraLog("ConectaBanco: " + std::string(r.what()), nlErro);
                }
            }
            throw Exception(msg);
        }
    }
    RegistraLog("ConectaBanco - Fim", nlDepurar);
}

void DesconectaBanco() {
    RegistraLog("DesconectaBanco - Início", nlDepurar);
    // Moved out first, so the state is empty and the connection destroyed even if Rollback raises.
    // Without a connection, only the log lines are written.
    std::unique_ptr<TDbConnection> conn = std::move(Estado().Conexao);
    if (conn && conn->InTransaction())
        conn->Rollback(); // the connection is destroyed on the way out either way
    conn.reset();
    RegistraLog("DesconectaBanco - Fim", nlDepurar);
}

// Null before a connection and after DesconectaBanco. The next ConectaBanco destroys the object
// too, so the pointer must not be kept across calls.
TDbConnection* ConexaoFiscora() {
    return Estado().Conexao.get();
}

// The functions here don't lock it themselves. The stored connection is a plain unique_ptr, so
// threads have to hold this from connecting, through their work, to disconnecting.
std::mutex& TravaConexaoFiscora() {
    static std::mutex m;
    return m;
}

int VersaoBancoFiscora() {
    return Estado().VersaoBanco;
}

std::string ObtemVersaoFiscora() {
    const std::string arquivo = NomeModuloDLL();
    // Without a record the short form would come out blank ("  00"); the library answers it for 0.0.0.0.
    if (TFuncoesVersao::GetFileVersion(arquivo).empty())
        return " 0.0.00";
    // The call above just tests for a version record; this one asks for the short form.
    return TFuncoesVersao::GetFileVersion(arquivo, fvDLLKorvel);
}

std::string ObtemDiretorioTemp() {
    return TempDirectory();
}
