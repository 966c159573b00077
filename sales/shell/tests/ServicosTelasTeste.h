/*
 * Lets a test answer the calls that the shell and the search dialogs make through their service
 * interfaces. Each double implements one interface and forwards to functions supplied by the test.
 * For the shell's services, a Responde function keeps its double in a function-local static, swaps
 * in the new function and then registers or unregisters the interface. The doubles last as long as
 * the process, so a function stays in them, with everything it captured, until it is replaced; a
 * test must clear its answers before the captured objects die.
 */
#pragma once

// The shell's and the search dialogs' services answered by a test's functions: `Responde...(f)` registers f,
// `Responde...(nullptr)` unregisters the service.
#include "platform/rtl/Exception.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/ui/ServicosPesquisa.h"

#include <functional>
#include <string>
#include <utility>

namespace korvel::test {

template <class I, class T> void RespondeServico(T& pServico, bool pRegistra) {
    if (pRegistra)
        Registra<I>(pServico);
    else
        Desregistra<I>();
}

struct TIdentificacaoTeste final : IIdentificacaoUsuario {
    std::function<int(std::string&, std::string&, std::string&, bool)> Resposta;
    // The three strings pass through by reference, so an answer can change the caller's variables
    // as well as return a code.
    int IdentificaUsuario(std::string& f, std::string& c, std::string& p, bool s) override {
        return Resposta(f, c, p, s);
    }
};
inline void RespondeIdentificacao(std::function<int(std::string&, std::string&, std::string&, bool)> pResposta) {
    static TIdentificacaoTeste servico;
    servico.Resposta = std::move(pResposta);
    // An empty std::function converts to false, so passing nullptr ends in the unregister branch.
    // The conversion is explicit, hence the bool().
    RespondeServico<IIdentificacaoUsuario>(servico, bool(servico.Resposta));
}

struct TAutorizacaoTeste final : ISolicitacaoAutorizacao {
    std::function<int(std::string&, std::string&, std::string&, int, bool)> Resposta;
    int SolicitaAutorizacao(std::string& f, std::string& c, std::string& p, int n, bool s) override {
        return Resposta(f, c, p, n, s);
    }
};
inline void RespondeAutorizacao(std::function<int(std::string&, std::string&, std::string&, int, bool)> pResposta) {
    static TAutorizacaoTeste servico;
    servico.Resposta = std::move(pResposta);
    RespondeServico<ISolicitacaoAutorizacao>(servico, bool(servico.Resposta));
}

struct TLancamentosTeste final : ILancamentosFinanceiros {
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&)>
        Resposta;
    void MostraLancamentos(const std::string& o, const std::string& f, const std::string& s, const std::string& n,
                           const std::string& u) override {
        Resposta(o, f, s, n, u);
    }
};
inline void RespondeLancamentos(std::function<void(const std::string&, const std::string&, const std::string&,
                                                   const std::string&, const std::string&)>
                                    pResposta) {
    static TLancamentosTeste servico;
    servico.Resposta = std::move(pResposta);
    RespondeServico<ILancamentosFinanceiros>(servico, bool(servico.Resposta));
}

struct TDataPromessaTeste final : IDataPromessa {
    std::function<int(const std::string&, const std::string&, const std::string&, const std::string&,
                      std::function<void()>)>
        Resposta;
    int InformaDataPromessa(const std::string& f, const std::string& s, const std::string& n, const std::string& u,
                            std::function<void()> r) override {
        // The callback arrives by value and is moved on, so the answer owns it and may call it at
        // once or keep it for later.
        return Resposta(f, s, n, u, std::move(r));
    }
};
inline void RespondeDataPromessa(std::function<int(const std::string&, const std::string&, const std::string&,
                                                   const std::string&, std::function<void()>)>
                                     pResposta) {
    static TDataPromessaTeste servico;
    servico.Resposta = std::move(pResposta);
    RespondeServico<IDataPromessa>(servico, bool(servico.Resposta));
}

// The search dialogs' services: PesquisaTeste() registers them; an operation whose function is not set raises an
// error naming it.
struct TPesquisaTeste final : IServicosPesquisa {
    std::function<std::string()> Apelido;
    std::function<void()> Cadastro, Ajuda;
    std::string ApelidoUsuario() override { return Exige(Apelido, "ApelidoUsuario")(); }
    void CadastroParceiro() override { Exige(Cadastro, "CadastroParceiro")(); }
    void AjudaTeclas() override { Exige(Ajuda, "AjudaTeclas")(); }

private:
    // Returns the function by reference so that the caller invokes it in the same expression. With
    // Cadastro unset, CadastroParceiro() throws "Serviço não registrado: CadastroParceiro" instead
    // of std::bad_function_call.
    template <class F> static const F& Exige(const F& pFuncao, const char* pNome) {
        if (!pFuncao)
            throw Exception(std::string("Serviço não registrado: ") + pNome);
        return pFuncao;
    }
};
// Registers on every call and returns the shared double, so a test sets its functions on the
// result; those set earlier remain.
inline TPesquisaTeste& PesquisaTeste() {
    static TPesquisaTeste servico;
    Registra<IServicosPesquisa>(servico);
    return servico;
}
inline void LimpaPesquisaTeste() {
    // PesquisaTeste() registers the service again as a side effect, so the unregistering has to
    // come after this reset.
    PesquisaTeste() = TPesquisaTeste{};
    Desregistra<IServicosPesquisa>();
}

// Every service of the shell unregistered.
inline void LimpaServicosTelas() {
    // Only unregisters: functions given earlier stay in the static doubles. The search services
    // are cleared by LimpaPesquisaTeste instead.
    Desregistra<IBloqueioAcesso>();
    Desregistra<IIdentificacaoUsuario>();
    Desregistra<ISolicitacaoAutorizacao>();
    Desregistra<ILancamentosFinanceiros>();
    Desregistra<IDataPromessa>();
}

} // namespace korvel::test
