#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/TStringList.h"
#include "shared/db/KVUHelperConexaoUni.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

// Runs a file of SELECT, EXECUTE and ROLLBACK statements on a connection and a thread of its own, and
// leaves the answer as an XML dataset file at the path the caller named: the rows of the last SELECT,
// or the error ("ErroXmlDll", "TipoXmlDll"). The file is written under the name + "_" and renamed, so
// a reader polling for it never sees it half written; it appears only when the run has ended.
class TThreadConsultaBanco {
public:
    // Called last on the worker thread, once the thread's state and connection are gone, with the
    // exception that ended it (null after a normal end, the error answer included). Must not throw.
    using TAoTerminar = std::function<void(std::exception_ptr)>;

    // Reads pArqSQL (8-bit code page) and starts the thread, which connects, runs and frees itself when done.
    // A file that cannot be read leaves the error answer and starts nothing; a failed connection leaves
    // the error answer too. pRegistraAcesso is accepted and not used.
    static void Create(const std::string& pArqSQL, const std::string& pPathRetorno, const std::string& pServidor,
                       const std::string& pDataBase, const std::string& pServerType, const std::string& pUserName,
                       const std::string& pPassword, const std::string& pVERSAO_DLL, bool pRegistraAcesso,
                       TAoTerminar pAoTerminar = {});

    ~TThreadConsultaBanco();
    TThreadConsultaBanco(const TThreadConsultaBanco&) = delete;
    TThreadConsultaBanco& operator=(const TThreadConsultaBanco&) = delete;

    // The call form of an EXECUTE statement: one final ";" removed; when a line begins with "EXECUTE ",
    // its first "EXECUTE" becomes "SELECT" with a ";" appended (any pServerType but "ORA") or an
    // anonymous block assigning the function's result to vTEMP ("ORA").
    static std::string ConverteExecute(const std::string& pSQL, const std::string& pServerType);

private:
    TThreadConsultaBanco(const std::string& pPathRetorno, const std::string& pServerType,
                         const std::string& pVERSAO_DLL);

    void Execute();
    void ExecutaComandos(TDbQuery& pQuery);
    void Consulta(TDbQuery& pQuery, const std::string& pTexto);
    void Executa(TDbQuery& pQuery, const std::string& pTexto);
    void RegistraAcessoBanco(TQualBanco pTipoBanco);
    void Desfaz() noexcept;
    // The answer file, written under the name + "_" and then moved onto the name.
    void GravaResposta(const TMemTable& pTabela) const;
    // Raises TKorvelException wrapping pErro when the error answer cannot be written.
    void GravaErro(const std::exception& pErro) const;

    std::unique_ptr<TStringList> FSQL;
    std::unique_ptr<TDbConnection> FDB;
    std::string FPathRetorno;
    std::string FServerType;
    std::string FVERSAO_DLL;
    TQualBanco FTipoBanco = bdNenhum;

    bool FAcessoRegistrado = false;
    // Rows of the last SELECT, written as the answer once every statement has run and been committed.
    std::unique_ptr<TMemTable> FResultado;
};
