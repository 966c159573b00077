#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/TDbStoredProc.h"
#include "shared/dao/KVUControlador.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"
#include "shared/db/KVUHelperConexaoUni.h"

#include <memory>
#include <string>

// A connection object: owns one database connection, its transaction wrapper and a controller, makes
// the queries on that connection and checks the database version on connecting.
class TConexaoBancoDAO {
public:
    virtual ~TConexaoBancoDAO();
    TConexaoBancoDAO(const TConexaoBancoDAO&) = delete;
    TConexaoBancoDAO& operator=(const TConexaoBancoDAO&) = delete;

    TDbConnection* Conn() const noexcept { return FConn.get(); }
    TTransacaoBancoDAO* TransacaoBancoDAO() const noexcept { return FTransacaoBancoDAO.get(); }
    TControlador* Controlador() const noexcept { return FControlador.get(); }
    void SetControlador(std::unique_ptr<TControlador> pControlador) { FControlador = std::move(pControlador); }
    TQualBanco Tipo() const noexcept { return FTipo; }
    int VersaoBancoDados() const noexcept { return FVersaoBancoDados; }

    // New components on Conn, owned by the caller.
    std::unique_ptr<TDbQuery> NewQuery();
    std::unique_ptr<TDbStoredProc> NewStoredProcedure();

    bool InTransaction() const;
    void StartTransaction();
    void Commit();
    void Rollback();

    // Opens Conn again; a failure is logged to the plain log and raised.
    void Reconecta();
    void Desconecta();
    bool VerificaConexao() const;

    virtual void Conecta();
    virtual void ValidaVersaoBancoDados() = 0;
    virtual void CarregaVersaoBancoDados() = 0;
    virtual bool BaseDadosEmManutencao() = 0;

protected:
    // Stores the data and makes the connection component; the concrete class ends its constructor with
    // Inicia(), so that the object exists connected or not at all.
    TConexaoBancoDAO(TQualBanco pTipo, const std::string& pServidor, const std::string& pDatabase,
                     const std::string& pUsuario, const std::string& pSenha);
    // Conecta; a failure is logged to the plain log and raised again.
    void Inicia();

    TQualBanco FTipo;
    std::string FServidor;
    std::string FDatabase;
    std::string FUsuario;
    std::string FSenha;
    int FVersaoBancoDados = 0;

private:
    std::unique_ptr<TDbConnection> FConn;
    std::unique_ptr<TTransacaoBancoDAO> FTransacaoBancoDAO;
    std::unique_ptr<TControlador> FControlador;
};
