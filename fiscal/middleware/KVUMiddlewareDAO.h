#pragma once

#include "platform/db/TDbScript.h"
#include "platform/rtl/TDateTime.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <cstdint>
#include <memory>
#include <string>

class TSessaoMiddleware;
class TUtilDAO;

// The DAO of the middleware store. It works inside the transaction object of one middleware connection,
// which its caller drives; scripts open and close transaction blocks of their own in their text.
class TMiddlewareDAO : public TSaveDAO {
public:
    explicit TMiddlewareDAO(TTransacaoBancoDAO* pTransacao);
    ~TMiddlewareDAO() override;

    TTransacaoBancoDAO* Transacao = nullptr; // not owned
    // False after a script statement failed; MensagemExecucao then tells which and why.
    bool StatusExecucao = true;
    std::string MensagemExecucao;

    // The script error handler: a statement marked "/*-- IGNORE ERRO --*/" goes on; any other failure is
    // recorded and stops the script.
    virtual TScriptErrorAction TrataErroScript(const EDbError& E, const std::string& pSQL);

    // Of the store's utility DAO, on the same transaction.
    int GetAtualSequenceGuarda();
    int GetAtualSequenceInutilizacao();
    int GetAtualSequenceEventoNfe();
    int GetMaxIDGuarda();
    int GetMaxIDInutilizacao();
    int GetMaxIDEventoNfe();
    // Raises for the first of guarda, inutilizacao and evento whose sequence is behind its highest key.
    void ValidarSequenciadorBase();

    // Sessions of middleware clients, registered as the client asked, without checking what it sent.
    int64_t GetProximoSessaoID();
    // The new session's id; any failure is raised again as TKorvelException with its message.
    int64_t RegistraAcesso(int pVersaoLayout, int pCodEmp, const std::string& pUserOS, TDateTime pDataSolicitacao,
                           const std::string& pNomeMaquina, int pVersaoBase, const std::string& pNomeSistema,
                           const std::string& pVersaoSistema, const std::string& pAssina);
    // The session, only while its last access falls on the server's current day; else nullptr.
    std::unique_ptr<TSessaoMiddleware> GetSessao(int64_t pID);
    // Marks the session used now; an unknown id changes nothing.
    void AtualizaUltimoAcesso(int64_t pID);

protected:
    // A new script on the connection of Transacao, its error event bound to TrataErroScript.
    std::unique_ptr<TDbScript> NewScript();
    // Resets the status, runs the text as a script and raises MensagemExecucao when a statement failed.
    void ExecutaScript(const std::string& pTexto);
    // What TrataErroScript does, with the message's first line.
    TScriptErrorAction RegistraErroScript(const std::string& pTitulo, const EDbError& E, const std::string& pSQL);

private:
    std::unique_ptr<TUtilDAO> FUtilDAO;
};
