/*
 * Declares the steps that turn the dollar prices of an import's entry invoice into taxes, expenses
 * and credits. CalculaImpostos is the entry point and runs the steps over the items in passes.
 * Each step takes one item by reference and returns nothing, so what it works out can reach a
 * later step only through shared state such as the item or the calculator. The private sums are
 * part of that state: a pass over the items fills them and later passes divide by them, so the
 * passes can't be merged or reordered freely.
 */
#pragma once

#include "shared/tax/KVUCalculoImpostosClass.h"

// The calculator of an import's entry invoice: customs value from the dollar prices, import duty,
// IPI, PIS, COFINS and ICMS on it, the customs expenses and the credits.
class TCalculoImpostosImportacao : public TCalculoImpostosClass {
public:
    using TCalculoImpostosClass::TCalculoImpostosClass;

    // A pass that builds a sum must finish for the whole document before a pass that divides by it
    // starts. The sums are set to zero only when the object is constructed, so a second
    // calculation on the same object must start them afresh.
    void CalculaImpostos() override;
    void GeraObservacoesFiscais() override;

    // Per-item steps, in the passes that CalculaImpostos runs.
    void CalculaVlrFOBUSD(TImpostosItemDocumento& pItem);
    // A share needs a divisor that covers all the items. The sums start at zero, so calling a
    // share step ahead of the pass that fills its sum would divide by zero or by a partial total.
    void RateiaFreteUSD(TImpostosItemDocumento& pItem);
    void RateiaSeguroUSD(TImpostosItemDocumento& pItem);
    // CIF stands for cost, insurance and freight, so the item's FOB value and its shares of
    // freight and insurance have to be in place first.
    void CalculaVlrCIFUSD(TImpostosItemDocumento& pItem);
    void CalculaVlrAduaneiroBRL(TImpostosItemDocumento& pItem);
    void CalculaVlrAduaneiroUnitBRL(TImpostosItemDocumento& pItem);
    void CalculaValorFreteBRL(TImpostosItemDocumento& pItem);
    void CalculaValorSeguroBRL(TImpostosItemDocumento& pItem);
    void CalculaPrecoVenda(TImpostosItemDocumento& pItem);
    void DefineAliqII(TImpostosItemDocumento& pItem);
    void DefineBaseII(TImpostosItemDocumento& pItem);
    void CalculaValorII(TImpostosItemDocumento& pItem);
    void DefineAliqIPI(TImpostosItemDocumento& pItem);
    void CalculaBaseIPI(TImpostosItemDocumento& pItem);
    void CalculaValorIPI(TImpostosItemDocumento& pItem);
    void DefineAliqPIS(TImpostosItemDocumento& pItem);
    void DefineBasePIS(TImpostosItemDocumento& pItem);
    void CalculaValorPIS(TImpostosItemDocumento& pItem);
    void DefineAliqCOFINS(TImpostosItemDocumento& pItem);
    void DefineBaseCOFINS(TImpostosItemDocumento& pItem);
    void CalculaValorCOFINS(TImpostosItemDocumento& pItem);
    void RateiaDespAduanTrib(TImpostosItemDocumento& pItem);
    void RateiaOutDespAduan(TImpostosItemDocumento& pItem);
    void DefineAliqICMS(TImpostosItemDocumento& pItem);
    void DefinePercRedICMS(TImpostosItemDocumento& pItem);
    void CalculaBaseICMS(TImpostosItemDocumento& pItem);
    void CalculaValorICMS(TImpostosItemDocumento& pItem);
    void CalculaVlrFornecedorBRL(TImpostosItemDocumento& pItem);
    void CalculaOutrasTaxasRateado(TImpostosItemDocumento& pItem);
    void DefineAliqPISCredito(TImpostosItemDocumento& pItem);
    void CalculaValorPISCredito(TImpostosItemDocumento& pItem);
    void DefineAliqCOFINSCredito(TImpostosItemDocumento& pItem);
    void CalculaValorCOFINSCredito(TImpostosItemDocumento& pItem);
    void DefineTipoTributacaoTributado(TImpostosItemDocumento& pItem);
    void DefineCSTICMSItem(TImpostosItemDocumento& pItem);
    void DefineTipoSubstituicaoTributa(TImpostosItemDocumento& pItem);
    void ZeraAliqRedICMSInternoST(TImpostosItemDocumento& pItem);
    void ZeraMVAOperacao(TImpostosItemDocumento& pItem);
    void ZeraAliqICMSInternoST(TImpostosItemDocumento& pItem);
    void ZeraBaseST(TImpostosItemDocumento& pItem);
    void ZeraValorST(TImpostosItemDocumento& pItem);
    void DefineCSTIPIItem(TImpostosItemDocumento& pItem);
    void ZeraValorIRR(TImpostosItemDocumento& pItem);
    void DefineCSTPISItem(TImpostosItemDocumento& pItem);
    void DefineCSTCOFINSItem(TImpostosItemDocumento& pItem);
    void DefineCFOPItem(TImpostosItemDocumento& pItem);

private:
    // Sums over the items of the earlier passes, which the shares divide by.
    double FSomaPesoLiquido = 0, FSomaVlrFOBUSD = 0, FSomaVlrAduaneiroBRL = 0;
};
