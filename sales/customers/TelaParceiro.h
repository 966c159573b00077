#pragma once

#include "sales/foundation/KVUTipoMensagem.h"

#include <string>

// Pages of the partner screen, by index.
enum TPaginaParceiro : int {
    pgIdentificacao = 0,
    pgEnderecos = 1,
    pgFinanceiro = 2,
    pgSPC = 3,
    pgParentes = 4,
    pgVeiculos = 5,
    pgObservacoes = 6,
    pgContaCorrente = 7,
    pgPersonalizado = 8,
    pgBonus = 9,
    pgAcordos = 10,
    pgCreditScore = 11,
    pgMeuCodigo = 12,
};

// What the partner document asks of its screen; the form answers it, and so can a test or another program.
class TTelaParceiro {
public:
    virtual ~TTelaParceiro() = default;
    virtual void MostraPagina(TPaginaParceiro pPagina) = 0;
    // The control the rule names (DBNOMCLI, DBNUMDOC…) gets the focus when it can take it.
    virtual void FocaCampo(const std::string& pControle) = 0;
    // The answerer's button (idYes, idNo…) of a question.
    virtual int Pergunta(const std::string& pTexto, const std::string& pCaption, TTipoMensagem pTipo) = 0;
    virtual void Avisa(const std::string& pTexto, const std::string& pCaption, TTipoMensagem pTipo) = 0;
    // A user and password asked for pPermissao: 0 allowed, 1 refused, 2 cancelled; the branch, code and
    // permission string ('S' or 'N' per number) of whoever answered.
    virtual int PedeAutorizacao(int pPermissao, std::string& pFilial, std::string& pCodigo,
                                std::string& pPermissoes) = 0;
    // The current address's postal code looked up in the street register (its dialog when the code is not
    // complete); false when it is not found.
    virtual bool ConfereCep() = 0;
    // The save's steps that are the screen's: the bearers named as its editors list them (step 2; false refuses the
    // save, told), the characterisation frames checked (step 36; a refusal raises EAbort) and written after the
    // commit (step 20), the credit-bureau times typed passed into their row (step 7).
    virtual bool ConferePortadores() = 0;
    virtual void ConfereCaracterizacoes() = 0;
    virtual void GravaCaracterizacoes() = 0;
    virtual void PassaTemposSPC() = 0;
    // The person type the document gave the customer row shown, with its rules.
    virtual void MostraTipoPessoa() = 0;
    // The name's captions as NOMCLI holds the name and surname joined (true) or split.
    virtual void MostraNomeUnido(bool pUnido) = 0;
    // After a save's commit, the partner read again: browse mode, and the credit-score page refreshed when it is
    // shown, else the first page.
    virtual void TerminaGravacao() = 0;
    // After a save: the registration sheet printed when the screen asks for it (step 24), and the registration's
    // questionnaire for the customer (step 26; an error when there is none).
    virtual void ImprimeFichaGravada() = 0;
    virtual void RespondeQuestionario(const std::string& pFilial, const std::string& pCodigo) = 0;
};
