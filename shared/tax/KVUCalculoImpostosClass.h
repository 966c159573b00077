#pragma once

#include "shared/tax/KVUImpostosRevisao.h"

class TImpostos;
class TImpostosConfiguracoes;
class TImpostosDocumento;
class TImpostosItemDocumento;

// The tax calculator: the fixed set of steps every calculator offers, with the shared ones
// (validation, apportioning, totals, the Simples credit rule, the final checks) done here.
class TCalculoImpostosClass {
public:
    explicit TCalculoImpostosClass(TImpostos* Sender);
    virtual ~TCalculoImpostosClass() = default;
    TCalculoImpostosClass(const TCalculoImpostosClass&) = delete;
    TCalculoImpostosClass& operator=(const TCalculoImpostosClass&) = delete;

    TImpostosDocumento* Documento = nullptr;
    TImpostosConfiguracoes* Configuracoes = nullptr;
    TImpostos* Owner() const { return FOwner; }
    TRevisaoImpostos Revisao() const { return FRevisao; }

    virtual void ZeraImpostosItem(TImpostosItemDocumento* pItem, bool pICMS, bool pST, bool pFCPOrigem,
                                  bool pDesonerado);
    virtual double CalculaValorLucro(TImpostosItemDocumento* pItem, TImpostosDocumento* pDocumento);
    // False when a check failed.
    virtual bool Valida();
    virtual void ValidaCEST();
    virtual void ValidaCodEnquadramentoIPI();
    virtual void ValidaAliquotaICMS() {}
    virtual void DefineRegraContribuinte() {}
    virtual void DefineRegraConsumidorFinal() {}
    virtual void DefineRegraDentroEstado() {}
    virtual void DefineRegraDestacaIPI() {}
    virtual void DefineRegraSubtrairICMSProprio() {}
    virtual void DefineRegraPermiteCreditoSimples();
    virtual void DefineRegraPermiteContribuinteIsento() {}
    virtual void DefineRegraForcaNormal() {}
    virtual void DefineRegraTipoSubstituicao() {}
    virtual void DefineRegraTipoTributacao() {}
    virtual void DefineRegraMVAOperacao() {}
    virtual void DefineRegraAliqRedICMSInternoST() {}
    virtual void DefineRegraAliqICMSInternoST() {}
    virtual void DefineRegraAliqRedICMS() {}
    virtual void DefineRegraAliqICMS() {}
    virtual void AtualizaTotais();
    virtual void RateiaDescontoAcrescimo();
    virtual void RateiaOutrasTaxas();
    virtual void RateiaFrete();
    virtual void RateiaSeguro();
    virtual void RateiaDespesasAduaneiras();
    virtual void RateiaValores();
    virtual void DefineRegrasDocumento() {}
    virtual void DefineRegrasItens() {}
    virtual void CalculoReservado() {}
    virtual void CalculaICMS() {}
    virtual void CalculaICMSST() {}
    virtual void CalculaICMSEfetivo(TImpostosItemDocumento*) {}
    virtual void DefineCSTICMS() {}
    virtual void DefineCSTIPI() {}
    virtual void DefineCSTPIS() {}
    virtual void DefineCSTCOFINS() {}
    virtual void DefineCFOP() {}
    virtual void CalculaIPI() {}
    virtual void CalculaImpostosFederais() {}
    virtual void CalculaRetencoesServico() {}
    virtual void CalculaISS() {}
    // The sale observation texts.
    virtual void GeraObservacoesFiscais();
    virtual void CalculaImpostos();
    virtual void ValidaCalculoImpostos();

protected:
    // Raises one exception with every message collected so far, when there is any.
    static void PararSeHouverMensagens();
    // The notes of a previous calculation of the same document go first.
    void LimpaObservacoesFiscais();

private:
    TImpostos* FOwner;
    TRevisaoImpostos FRevisao;
};
