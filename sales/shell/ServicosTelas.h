#pragma once

#include <functional>
#include <string>

// What the shell calls of the folders above it (customers, dialogs); each registers its implementation at
// start-up. A service that was not registered raises an error naming it.
struct TServicosTelas {
    // Asks who locks the program: the name trimmed and upper-cased and, in place of the password, a digest of it
    // (never the password itself); false when cancelled.
    std::function<bool(std::string& pUsuario, std::string& pSenha)> ImpedeAcesso;
    // Returns only when the locker (checked against the digest given) or a supervisor releases the program.
    std::function<void(const std::string& pUsuario, const std::string& pSenha)> LiberaAcesso;
    // 0 identified (branch, code and permission string filled), 2 cancelled.
    std::function<int(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, bool pSupervisor)>
        IdentificaUsuario;
    // The financial postings of a document (origin, CODFIL, SEQUEN, NUMPAR, SUBPAR; the last two may be empty);
    // returns when the window closes.
    std::function<void(const std::string& pOrigem, const std::string& pCodFil, const std::string& pSequen,
                       const std::string& pNumPar, const std::string& pSubPar)>
        MostraLancamentos;
    // Asks a user and password and checks the permission: 0 allowed, 1 refused, 2 cancelled; branch, code and
    // permission string of whoever answered (allowed or refused).
    std::function<int(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, int pPermissao,
                      bool pSupervisor)>
        SolicitaAutorizacao;
    // The promise date of an open instalment of a sale (CODFIL, SEQUEN, instalment, sub-instalment); pRecarrega runs
    // when a promise was saved. Returns the dialog's result.
    std::function<int(const std::string& pCodFil, const std::string& pSequen, const std::string& pNumPar,
                      const std::string& pSubPar, std::function<void()> pRecarrega)>
        InformaDataPromessa;
};

TServicosTelas& ServicosTelas();

// The registered services.
namespace servicos {
bool ImpedeAcesso(std::string& pUsuario, std::string& pSenha);
void LiberaAcesso(const std::string& pUsuario, const std::string& pSenha);
int IdentificaUsuario(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, bool pSupervisor);
void MostraLancamentos(const std::string& pOrigem, const std::string& pCodFil, const std::string& pSequen,
                       const std::string& pNumPar, const std::string& pSubPar);
int SolicitaAutorizacao(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, int pPermissao,
                        bool pSupervisor);
int InformaDataPromessa(const std::string& pCodFil, const std::string& pSequen, const std::string& pNumPar,
                        const std::string& pSubPar, std::function<void()> pRecarrega);
} // namespace servicos
