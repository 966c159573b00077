#pragma once

#include "sales/foundation/Servico.h"

#include <functional>
#include <string>

// What the shell calls of the folders above it (customers, dialogs, finance), each through its interface.

// Locks and releases the program (customers).
class IBloqueioAcesso {
public:
    static constexpr const char* Nome = "IBloqueioAcesso";
    virtual ~IBloqueioAcesso() = default;
    // Asks who locks the program: the name trimmed and upper-cased and, in place of the password, a digest of it
    // (never the password itself); false when cancelled.
    virtual bool ImpedeAcesso(std::string& pUsuario, std::string& pSenha) = 0;
    // Returns only when the locker (checked against the digest given) or a supervisor releases the program.
    virtual void LiberaAcesso(const std::string& pUsuario, const std::string& pSenha) = 0;
};

// Asks who is at the counter (dialogs).
class IIdentificacaoUsuario {
public:
    static constexpr const char* Nome = "IIdentificacaoUsuario";
    virtual ~IIdentificacaoUsuario() = default;
    // 0 identified (branch, code and permission string filled), 2 cancelled.
    virtual int IdentificaUsuario(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes,
                                  bool pSupervisor) = 0;
};

// Asks a user and password for a permission (dialogs).
class ISolicitacaoAutorizacao {
public:
    static constexpr const char* Nome = "ISolicitacaoAutorizacao";
    virtual ~ISolicitacaoAutorizacao() = default;
    // 0 allowed, 1 refused, 2 cancelled; branch, code and permission string of whoever answered (allowed or
    // refused).
    virtual int SolicitaAutorizacao(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes,
                                    int pPermissao, bool pSupervisor) = 0;
};

// Shows the financial postings of a document (finance).
class ILancamentosFinanceiros {
public:
    static constexpr const char* Nome = "ILancamentosFinanceiros";
    virtual ~ILancamentosFinanceiros() = default;
    // Origin, CODFIL, SEQUEN, NUMPAR, SUBPAR (the last two may be empty); returns when the window closes.
    virtual void MostraLancamentos(const std::string& pOrigem, const std::string& pCodFil, const std::string& pSequen,
                                   const std::string& pNumPar, const std::string& pSubPar) = 0;
};

// Takes the promise date of an open instalment of a sale (dialogs).
class IDataPromessa {
public:
    static constexpr const char* Nome = "IDataPromessa";
    virtual ~IDataPromessa() = default;
    // CODFIL, SEQUEN, instalment, sub-instalment; pRecarrega runs when a promise was saved. Returns the dialog's
    // result.
    virtual int InformaDataPromessa(const std::string& pCodFil, const std::string& pSequen, const std::string& pNumPar,
                                    const std::string& pSubPar, std::function<void()> pRecarrega) = 0;
};
