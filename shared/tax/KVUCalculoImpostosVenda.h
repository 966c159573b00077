/*
 * Fills in the steps of the base calculator for documents other than imports. CalculaImpostos
 * calls the code and tax steps in sequence, while the DefineRegra methods are grouped under
 * DefineRegrasDocumento and DefineRegrasItens. Results pass from step to step through the document
 * and its items, so a step moved out of order reads stale data.
 */
#pragma once

#include "shared/tax/KVUCalculoImpostosClass.h"

// The calculator of every nature but imports: sales, returns, transfers, consumption.
class TCalculoImpostosVenda : public TCalculoImpostosClass {
public:
    using TCalculoImpostosClass::TCalculoImpostosClass;

    void CalculaImpostos() override;

    // Document rules.
    void DefineRegraPermiteContribuinteIsento() override;
    void DefineRegraContribuinte() override;
    // Depends on the result of DefineRegraContribuinte, since a non-contributor is taken as a
    // final consumer.
    void DefineRegraConsumidorFinal() override;
    void DefineRegraDentroEstado() override;
    void DefineRegraDestacaIPI() override;
    void DefineRegraSubtrairICMSProprio() override;
    void DefineRegraPermiteCreditoSimples() override;
    void DefineRegrasDocumento() override;
    // Item rules.
    void DefineRegraForcaNormal() override;
    void DefineRegraTipoTributacao() override;
    void DefineRegraTipoSubstituicao() override;
    void DefineRegraMVAOperacao() override;
    void DefineRegraAliqRedICMSInternoST() override;
    void DefineRegraAliqICMSInternoST() override;
    void DefineRegraAliqRedICMS() override;
    void DefineRegraAliqICMS() override;
    void DefineRegrasItens() override;
    // Codes.
    void DefineCSTICMS() override;
    void DefineCSTIPI() override;
    void DefineCSTPIS() override;
    void DefineCSTCOFINS() override;
    // Unlike the CST steps, which open the calculation, this one waits for the ST values of the
    // items.
    void DefineCFOP() override;

    // ICMS.
    virtual void CalculaDifal();
    void CalculaICMS() override;
    void CalculaICMSEfetivo(TImpostosItemDocumento* pItem) override;
    void CalculaICMSST() override;
    // Virtual like CalculaDifal, so a derived calculator can replace this step without rewriting
    // the sequence in CalculaImpostos.
    virtual void CalculaEstornoCreditoICMS();
    // IPI, federal taxes, margin, retentions and ISS.
    void CalculaIPI() override;
    void CalculaImpostosFederais() override;
    // Receives the document as an argument and returns its result, unlike the steps that
    // CalculaImpostos runs in sequence.
    double CalculaValorLucro(TImpostosItemDocumento* pItem, TImpostosDocumento* pDocumento) override;
    void CalculaRetencoesServico() override;
    void CalculaISS() override;
    void ValidaAliquotaICMS() override;

    // Across states, to a final consumer that is not a contributor.
    bool IsVendaInterestadualNaoContribuinte() const;
};
