#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUBloqueio.h"
#include "shared/domain/KVUBonus.h"
#include "shared/domain/KVUCancelamento.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVUDevolucao.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUFechaCaixa.h"
#include "shared/domain/KVUFinanceiro.h"
#include "shared/domain/KVUFormula.h"
#include "shared/domain/KVULancamentoFinanceiro.h"
#include "shared/domain/KVUListaObjetos.h"
#include "shared/domain/KVUOrcamento.h"
#include "shared/domain/KVUPagamento.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUPendencia.h"
#include "shared/domain/KVURecebimentoDeCliente.h"
#include "shared/domain/KVURecebimentoDeTerceiro.h"
#include "shared/domain/KVUReducaoZ.h"
#include "shared/domain/KVUSangriaOuReforco.h"
#include "shared/domain/KVUSolicitaCredito.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <memory>
#include <string>

// One operation of a checkout with the record of that operation. The lists and what is kept
// in unique_ptr are owned; the plain pointers belong to whoever set them, unless handed over
// through their Assume form.
class TTransacao : public TKorvelObject {
    // First, so that they outlive every member that points to them.
    std::shared_ptr<TUsuario> FUsuarioProprio;
    std::shared_ptr<TParceiro> FParticipanteProprio;

public:
    using TKorvelObject::TKorvelObject;
    ~TTransacao() override;
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;

    int64_t Id = 0;
    std::string Filial;
    std::string NumeroECF;
    int IdAnterior = 0;
    std::string VersaoSistema;
    int Release = 0;
    int VersaoBancoDados = 0;
    bool EcfAtivo = false;
    int COO = 0;
    int CRO = 0;
    int GNF = 0;
    int CCF = 0;
    int GRG = 0;
    int CDC = 0;
    TDateTime Inicio;
    TDateTime Fim;
    int CaixaId = 0;
    TDateTime DataFiscal;
    std::string PortadorChave;
    TUsuario* Usuario = nullptr;
    TParceiro* Participante = nullptr;
    TEnumTipoTransacao Tipo = TEnumTipoTransacao{};
    std::string Situacao;
    int MotivoFechamento = 0;
    std::string Observacao;
    bool AssinaturaOk = false;
    TDocEmitido* DocEmitido = nullptr;
    std::unique_ptr<TOrcamento> Orcamento;
    Currency ValorEntrada;
    Currency Valor;
    Currency ValorOriginal;
    std::unique_ptr<TFechaCaixa> FechaCaixa;
    TReducaoZ* ReducaoZ = nullptr;
    TKorvelList<TPagamento> ListaPagamentos;
    TSangriaOuReforco* SangriaOuReforco = nullptr;
    TListaObjetos<TRecebimentoDeCliente> ListaRecebimentos;
    std::string XML;
    TKorvelList<TLancamentoFinanceiro> LancamentosFinanceiros;
    // Net of change, over the postings that are not the change itself.
    Currency ValorLiquidoLancamentos() const;
    Currency ValorPendencias() const;
    TListaObjetos<TBloqueio> ListaBloqueios;
    bool Erro = false;
    TCancelamento* Cancelamento = nullptr;
    // "------" without a document, else its number padded with blanks to 6.
    std::string CupFis() const;
    Currency Bonus;
    bool GravaErro = true;
    std::string UnidadeDeNegociosChave;
    TContaCorrente* ContaCorrente = nullptr;
    int64_t IdNoServidor = 0;
    int NumeroInstalacao = 0;
    TKorvelList<TDevolucao> ListaDevolucao;
    std::unique_ptr<TKorvelList<TCheque>> ListaRetiradaCheques;
    std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>> ListaRecebimentoDeTerceiro;
    std::unique_ptr<TListaObjetos<TPendencia>> ListaPendencias;
    std::unique_ptr<TListaObjetos<TBonus>> ListaBonus;
    std::unique_ptr<TFormula> Formula;
    std::unique_ptr<TSolicitaCredito> SolicitaCredito;
    std::unique_ptr<TFinanceiro> BonusFinanceiro;
    bool Laboratorio = false;
    std::unique_ptr<TTransacao> TransacaoOrigem;

    // The transaction becomes the owner of what is handed over; the plain pointer points to it.
    void AssumeUsuario(std::unique_ptr<TUsuario> Value);
    void AssumeParticipante(std::unique_ptr<TParceiro> Value);
    void AssumeDocEmitido(std::unique_ptr<TDocEmitido> Value);
    void AssumeReducaoZ(std::unique_ptr<TReducaoZ> Value);
    void AssumeSangriaOuReforco(std::unique_ptr<TSangriaOuReforco> Value);
    void AssumeCancelamento(std::unique_ptr<TCancelamento> Value);
    void AssumeContaCorrente(std::unique_ptr<TContaCorrente> Value);
    // The user and the participant handed over, for holders that share them (null when not handed over).
    const std::shared_ptr<TUsuario>& UsuarioCompartilhado() const { return FUsuarioProprio; }
    const std::shared_ptr<TParceiro>& ParticipanteCompartilhado() const { return FParticipanteProprio; }

    std::string GetTipoTransacaoStr() const;
    // "RG", "RV", "CN" or empty.
    std::string GetTipDocStr() const;

private:
    std::unique_ptr<TDocEmitido> FDocEmitidoProprio;
    std::unique_ptr<TReducaoZ> FReducaoZPropria;
    std::unique_ptr<TSangriaOuReforco> FSangriaOuReforcoPropria;
    std::unique_ptr<TCancelamento> FCancelamentoProprio;
    std::unique_ptr<TContaCorrente> FContaCorrentePropria;
};

class TTransacaoHelper {
public:
    // pFilial + pNumeroECF + pId; empty when pFilial is empty.
    static std::string MontaChave(const std::string& pFilial, const std::string& pNumeroECF, int64_t pId);
};
