/*
 * Gives the shell plain functions for operations implemented elsewhere. Each one looks up its
 * handler in the single object returned by ServicosTelas() at every call, raises an exception
 * naming the operation if the handler is empty, and otherwise forwards the arguments and result
 * unchanged. Handlers can therefore be installed at any time before the first use.
 */
#include "sales/shell/ServicosTelas.h"

#include "platform/rtl/Exception.h"

#include <utility>

namespace {

[[noreturn]] void Ausente(const char* pServico) {
    throw Exception(std::string("Operação ainda não disponível: ") + pServico);
}

} // namespace

TServicosTelas& ServicosTelas() {
    static TServicosTelas servicos;
    return servicos;
}

namespace servicos {

bool ImpedeAcesso(std::string& pUsuario, std::string& pSenha) {
    if (!ServicosTelas().ImpedeAcesso)
        Ausente("ImpedeAcesso");
    return ServicosTelas().ImpedeAcesso(pUsuario, pSenha);
}

void LiberaAcesso(const std::string& pUsuario, const std::string& pSenha) {
    // Must raise rather than return: to the caller, a normal return means that the program was
    // released.
    if (!ServicosTelas().LiberaAcesso)
        Ausente("LiberaAcesso");
    ServicosTelas().LiberaAcesso(pUsuario, pSenha);
}

int IdentificaUsuario(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, bool pSupervisor) {
    if (!ServicosTelas().IdentificaUsuario)
        Ausente("TfrmAutoriza.IdentificaUsuario");
    return ServicosTelas().IdentificaUsuario(pFilial, pCodigo, pPermissoes, pSupervisor);
}

int SolicitaAutorizacao(std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, int pPermissao,
                        bool pSupervisor) {
    // Raising matters here because no result code can stand for a missing handler: 0 already means
    // allowed, 1 refused and 2 cancelled.
    if (!ServicosTelas().SolicitaAutorizacao)
        Ausente("TfrmAutoriza.SolicitaAutorizacao");
    return ServicosTelas().SolicitaAutorizacao(pFilial, pCodigo, pPermissoes, pPermissao, pSupervisor);
}

void MostraLancamentos(const std::string& pOrigem, const std::string& pCodFil, const std::string& pSequen,
                       const std::string& pNumPar, const std::string& pSubPar) {
    if (!ServicosTelas().MostraLancamentos)
        Ausente("MostraLancamentos");
    ServicosTelas().MostraLancamentos(pOrigem, pCodFil, pSequen, pNumPar, pSubPar);
}

int InformaDataPromessa(const std::string& pCodFil, const std::string& pSequen, const std::string& pNumPar,
                        const std::string& pSubPar, std::function<void()> pRecarrega) {
    if (!ServicosTelas().InformaDataPromessa)
        Ausente("InformaDataPromessa");
    // pRecarrega is this function's own copy, so it can be moved on to the handler.
    return ServicosTelas().InformaDataPromessa(pCodFil, pSequen, pNumPar, pSubPar, std::move(pRecarrega));
}

} // namespace servicos
