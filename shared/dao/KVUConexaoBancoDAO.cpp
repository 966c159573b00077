/*
 * Opens a database connection from stored data and hands out queries and procedures bound to it.
 * The constructor only creates FConn; Inicia runs Conecta, which connects, makes the transaction
 * wrapper and then has the version checked. StartTransaction, Commit and Rollback go straight to
 * that wrapper, so they need Conecta to have got that far.
 */
#include "shared/dao/KVUConexaoBancoDAO.h"

#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

TConexaoBancoDAO::TConexaoBancoDAO(TQualBanco pTipo, const std::string& pServidor, const std::string& pDatabase,
                                   const std::string& pUsuario, const std::string& pSenha)
    : FTipo(pTipo), FServidor(pServidor), FDatabase(pDatabase), FUsuario(pUsuario), FSenha(pSenha),
      FConn(std::make_unique<TDbConnection>()) {}

TConexaoBancoDAO::~TConexaoBancoDAO() {
    // Runs before the members are destroyed, so the connection closes while the transaction
    // wrapper still exists.
    if (FConn)
        FConn->Close();
}

void TConexaoBancoDAO::Inicia() {
    try {
        // Conecta reaches a pure virtual method, so this cannot run in the base constructor, where
        // the derived override is not yet active.
        Conecta();
    } catch (const std::exception& e) {
        GravaLog("Erro ao efetuar conexão com o banco de dados: \r\n" + std::string(e.what()), true);
        throw;
    }
}

void TConexaoBancoDAO::Conecta() {
    THelperConexaoUni::ConectaPassandoDados(*FConn, FTipo, FServidor, FDatabase, FUsuario, FSenha);
    // Must precede the version check, because NewQuery raises while there is no wrapper.
    FTransacaoBancoDAO = std::make_unique<TTransacaoBancoDAO>(FConn.get());
    ValidaVersaoBancoDados();
}

std::unique_ptr<TDbQuery> TConexaoBancoDAO::NewQuery() {
    if (!FConn)
        throw TKorvelException("FConn não instanciada em TConexaoDAO.NewQuery.");
    if (!FTransacaoBancoDAO)
        throw TKorvelException("FTransacaoBancoDAO não instanciada em TConexaoDAO.NewQuery.");
    return std::make_unique<TDbQuery>(FConn.get());
}

std::unique_ptr<TDbStoredProc> TConexaoBancoDAO::NewStoredProcedure() {
    if (!FConn)
        throw TKorvelException("FConn não instanciada em TConexaoDAO.NewStoredProcedure.");
    if (!FTransacaoBancoDAO)
        throw TKorvelException("FTransacaoBancoDAO não instanciada em TConexaoDAO.NewStoredProcedure.");
    return std::make_unique<TDbStoredProc>(FConn.get());
}

bool TConexaoBancoDAO::InTransaction() const {
    // Gives false, not a failure, before Conecta has made the wrapper.
    return FTransacaoBancoDAO && FTransacaoBancoDAO->InTransaction();
}

void TConexaoBancoDAO::StartTransaction() {
    FTransacaoBancoDAO->StartTransaction();
}

void TConexaoBancoDAO::Commit() {
    FTransacaoBancoDAO->Commit();
}

void TConexaoBancoDAO::Rollback() {
    FTransacaoBancoDAO->Rollback();
}

void TConexaoBancoDAO::Reconecta() {
    try {
        // Reopens the same FConn object, so the pointer held by the wrapper stays valid.
        THelperConexaoUni::Conecta(*FConn);
    } catch (const std::exception& e) {
        GravaLog("Erro ao reconectar com o banco de dados: \r\n" + std::string(e.what()), true);
        throw;
    }
}

void TConexaoBancoDAO::Desconecta() {
    FConn->Close();
}

bool TConexaoBancoDAO::VerificaConexao() const {
    return FConn && FConn->Connected();
}
