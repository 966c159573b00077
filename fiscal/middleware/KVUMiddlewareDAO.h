#pragma once

#include "platform/db/TDbScript.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <memory>
#include <string>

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
