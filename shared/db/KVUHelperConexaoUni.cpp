/*
 * Sets up a connection for Oracle or PostgreSQL, opens it and turns failures into
 * TKorvelException. Both forms of ConectaPassandoDados end in Conecta, where errors are
 * translated. ConexaoMudou compares with the server text that ConectaPassandoDados writes, so the
 * two must build it the same way.
 */
#include "shared/db/KVUHelperConexaoUni.h"

#include "shared/base/KVUKorvelException.h"

TQualBanco QualBancoDoTipo(int pTipo) noexcept {
    // The range is checked before the cast, so 255 or -1 becomes bdNenhum and not an enum value
    // without a name.
    return pTipo >= bdOracle && pTipo <= bdNenhum ? static_cast<TQualBanco>(pTipo) : bdNenhum;
}

void THelperConexaoUni::Conecta(TDbConnection& pDB) {
    try {
        pDB.Open();
    } catch (const EDbConnectionError& e) {
        switch (e.Kind()) {
        case TDbConnectFailure::ServerUnreachable:
            throw TKorvelException("Não foi possível conectar-se ao servidor!", e);
        case TDbConnectFailure::DatabaseMissing:
            throw TKorvelException("Base de dados " + pDB.Database() + " não existe!", e);
        case TDbConnectFailure::Other:
            break;
        }
        throw TKorvelException("Erro de conexão com o banco de dados!" + e.Message(), e);
    } catch (const Exception& e) {
        // Failures of the after-connect handler are failures of opening too.
        throw TKorvelException("Erro de conexão com o banco de dados!" + e.Message(), e);
    }
}

void THelperConexaoUni::ConectaPassandoDados(TDbConnection& pDB, int pTipoBanco, const std::string& pServidor,
                                             const std::string& pDatabase, const std::string& pUsuario,
                                             const std::string& pSenha) {
    // The client-side sort and BCD switches of the original have no counterpart: fields keep their types.
    pDB.SetLoginPrompt(false);
    pDB.SpecificOptions().SetValue("Oracle.Direct", "True");
    pDB.SpecificOptions().SetValue("PostgreSQL.Charset", "latin1");
    // Closed before provider, server and login change, so that Conecta opens a new session with
    // the new data. An invalid kind throws after this point and leaves the connection closed.
    pDB.Close();
    if (pTipoBanco == 1) {
        pDB.SetProviderName("PostgreSQL");
        pDB.SetDatabase(pDatabase);
        pDB.SetServer(pServidor);
        pDB.SpecificOptions().SetValue("PostgreSQL.Charset", "LATIN1");
        pDB.SetPort(5432);
    } else if (pTipoBanco == 0) {
        pDB.SetProviderName("Oracle");
        // For Oracle pDatabase travels inside the server text as the SID, and the Database
        // property is not set.
        pDB.SetServer(pServidor + ":1521:" + pDatabase);
    } else {
        throw TKorvelException("Tipo de banco de dados inválido!");
    }
    pDB.SetUsername(pUsuario);
    pDB.SetPassword(pSenha);
    Conecta(pDB);
}

void THelperConexaoUni::ConectaPassandoDados(TDbConnection& pDB, TQualBanco pTipoBanco, const std::string& pServidor,
                                             const std::string& pDatabase, const std::string& pUsuario,
                                             const std::string& pSenha) {
    // Kinds other than the first two stay at -1, which the overload below refuses with its
    // exception.
    int kind = -1;
    if (pTipoBanco == bdOracle)
        kind = 0;
    else if (pTipoBanco == bdPostGreSQL)
        kind = 1;
    ConectaPassandoDados(pDB, kind, pServidor, pDatabase, pUsuario, pSenha);
}

bool THelperConexaoUni::ConexaoMudou(const TDbConnection& pDB, int pTipoBanco, const std::string& pServidor,
                                     const std::string& pDatabase, const std::string& pUsuario,
                                     const std::string& pSenha) {
    // The whole Oracle text is compared, so a change of host or SID shows: "srv" with "A" is
    // "srv:1521:A" and differs from "srv:1521:B".
    if (pTipoBanco == 0 && pDB.Server() != pServidor + ":1521:" + pDatabase)
        return true;
    if (pTipoBanco == 1 && (pDB.Database() != pDatabase || pDB.Server() != pServidor))
        return true;
    // Reached when server and database agree, or when the kind is neither 0 nor 1; then the login
    // alone decides.
    return pDB.Username() != pUsuario || pDB.Password() != pSenha;
}

void THelperConexaoUni::Desconecta(TDbConnection* pDB) {
    // A session the server dropped is released as well.
    if (pDB)
        pDB->Close();
}

bool THelperConexaoUni::VerificaConexao(const TDbConnection* pDB) {
    return pDB && pDB->Connected();
}
