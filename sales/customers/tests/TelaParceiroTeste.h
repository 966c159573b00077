#pragma once

// A screen for the partner document without a window: it records what the document asks, answers the
// authorisation prompt as the test sets it, and records the save's screen steps.
#include "sales/customers/TelaParceiro.h"

#include <functional>
#include <string>
#include <vector>

namespace korvel::test {

class TTelaParceiroTeste final : public TTelaParceiro {
public:
    struct TAviso {
        std::string Texto, Caption;
        TTipoMensagem Tipo;
    };
    std::vector<TPaginaParceiro> Paginas;
    std::vector<std::string> Focos;
    std::vector<TAviso> Avisos;
    // The answers to the questions, in order; idNo when they run out.
    std::vector<int> Respostas;
    // The prompt: the result, the answering user's branch, code and permission string.
    std::function<int(int pPermissao, std::string& pFilial, std::string& pCodigo, std::string& pPermissoes)>
        Autorizacao;
    std::vector<int> PermissoesPedidas;
    // The postal codes' answer, and how many were asked.
    bool CepValido = true;
    int CepsConferidos = 0;
    // The bearers' answer; the save's screen steps as they were asked, by name ("TerminaGravacao"…), and the
    // questionnaires asked as branch|code.
    bool PortadoresValidos = true;
    std::vector<std::string> Passos;
    std::vector<std::string> Questionarios;

    void MostraPagina(TPaginaParceiro pPagina) override { Paginas.push_back(pPagina); }
    void FocaCampo(const std::string& pControle) override { Focos.push_back(pControle); }
    int Pergunta(const std::string& pTexto, const std::string& pCaption, TTipoMensagem pTipo) override {
        Avisos.push_back({pTexto, pCaption, pTipo});
        if (Respostas.empty())
            return idNo;
        const int r = Respostas.front();
        Respostas.erase(Respostas.begin());
        return r;
    }
    void Avisa(const std::string& pTexto, const std::string& pCaption, TTipoMensagem pTipo) override {
        Avisos.push_back({pTexto, pCaption, pTipo});
    }
    int PedeAutorizacao(int pPermissao, std::string& pFilial, std::string& pCodigo, std::string& pPermissoes) override {
        PermissoesPedidas.push_back(pPermissao);
        return Autorizacao ? Autorizacao(pPermissao, pFilial, pCodigo, pPermissoes) : 2;
    }
    bool ConfereCep() override {
        ++CepsConferidos;
        return CepValido;
    }
    bool ConferePortadores() override {
        Passos.push_back("ConferePortadores");
        return PortadoresValidos;
    }
    void ConfereCaracterizacoes() override { Passos.push_back("ConfereCaracterizacoes"); }
    void GravaCaracterizacoes() override { Passos.push_back("GravaCaracterizacoes"); }
    void PassaTemposSPC() override { Passos.push_back("PassaTemposSPC"); }
    void MostraTipoPessoa() override { Passos.push_back("MostraTipoPessoa"); }
    void MostraNomeUnido(bool pUnido) override { Passos.push_back(pUnido ? "NomeUnido" : "NomeSeparado"); }
    void TerminaGravacao() override { Passos.push_back("TerminaGravacao"); }
    void ImprimeFichaGravada() override { Passos.push_back("ImprimeFichaGravada"); }
    void RespondeQuestionario(const std::string& pFilial, const std::string& pCodigo) override {
        Questionarios.push_back(pFilial + "|" + pCodigo);
    }
};

} // namespace korvel::test
