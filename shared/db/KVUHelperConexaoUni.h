#pragma once

#include "platform/db/TDbConnection.h"

#include <string>

// Database kind of the connection helpers; only the first two connect.
enum TQualBanco : int { bdOracle = 0, bdPostGreSQL = 1, bdInterBase = 2, bdSQLServer = 3, bdMySQL = 4, bdNenhum = 5 };

// A kind number that came from outside (a settings record, a column, an export's server kind, where 255
// means none) as a TQualBanco: 0 to 5 are themselves, any other number is bdNenhum.
TQualBanco QualBancoDoTipo(int pTipo) noexcept;

// Configures and opens connections, turning their failures into business errors (TKorvelException).
class THelperConexaoUni {
public:
    // Server unreachable: "Não foi possível conectar-se ao servidor!"; database missing:
    // "Base de dados <name> não existe!"; otherwise "Erro de conexão com o banco de dados!" and the
    // error's message. Each wraps the error. The connection stays, closed.
    static void Conecta(TDbConnection& pDB);
    // Kind 0 Oracle ("host:1521:SID"), 1 PostgreSQL (port 5432, or the port after a colon in pServidor).
    static void ConectaPassandoDados(TDbConnection& pDB, int pTipoBanco, const std::string& pServidor,
                                     const std::string& pDatabase, const std::string& pUsuario,
                                     const std::string& pSenha);
    static void ConectaPassandoDados(TDbConnection& pDB, TQualBanco pTipoBanco, const std::string& pServidor,
                                     const std::string& pDatabase, const std::string& pUsuario,
                                     const std::string& pSenha);
    // Whether these data would reach another server, database or login than pDB holds now.
    static bool ConexaoMudou(const TDbConnection& pDB, int pTipoBanco, const std::string& pServidor,
                             const std::string& pDatabase, const std::string& pUsuario, const std::string& pSenha);
    static void Desconecta(TDbConnection* pDB);
    static bool VerificaConexao(const TDbConnection* pDB);
};
