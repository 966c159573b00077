/*
 * Holds the data one calculation works on: the caller fills in items, parties, nature and states,
 * and the totals are written back into the same object. Totals are plain fields and do not follow
 * the items by themselves; after an item changes, the matching Atualiza method has to run again.
 * Since the parts are held by unique_ptr, a document cannot be copied.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TStringList.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/tax/KVUImpostosItemDocumento.h"
#include "shared/tax/KVUImpostosNatureza.h"
#include "shared/tax/KVUImpostosParceiro.h"
#include "shared/tax/KVUImpostosRevisao.h"
#include "shared/taxrecords/KVUImpostosFilial.h"
#include "shared/taxrecords/KVUImpostosUF.h"

#include <memory>
#include <string>

// The document of a tax calculation; owns its items, parties, nature and states.
class TImpostosDocumento {
public:
    TImpostosItemDocumentoList ItemDocumentoList;
    TEnumImpostosTipoNota TipoNota = TEnumImpostosTipoNota::TEnumImpostosTipoNota_Emitida;
    // Filial, Parceiro, Natureza and UFOrigem start null and Valida reports each one still
    // missing. FilialDestino may stay null unless the nature is an exit by transfer.
    std::unique_ptr<TImpostosFilial> Filial;
    std::unique_ptr<TImpostosFilial> FilialDestino;
    std::unique_ptr<TImpostosParceiro> Parceiro;
    std::unique_ptr<TImpostosNatureza> Natureza;
    std::unique_ptr<TImpostosUF> UFOrigem;
    // The destination state; after validation without one, the origin state stands for it.
    TImpostosUF* UFDestino() const;
    // Takes ownership and ends any fallback to the origin state.
    void SetUFDestino(std::unique_ptr<TImpostosUF> pUF);

    double DescAcres = 0;
    double OutrasTaxas = 0;
    double ValorFrete = 0;
    double ValorSeguro = 0;
    double ValorDespesasAduaneiras = 0;
    // When set, CalculaImpostos replaces ValorFrete with the sum of the item shares before
    // calculating; otherwise it leaves that step out.
    bool UsaPoliticaFrete = false;
    // Set by the purchase simulation; no rule of this engine reads it.
    bool ForcaBaseIPIPrecoSimulado = false;
    bool EfetuaRateio = true;
    bool ForcaDentroEstado = false;
    double ValorEntrada = 0;
    double ValorParcelas = 0;
    Currency DolarFiscal, DolarFornecedor, DolarFrete, DolarSeguro;
    Currency ValorFreteUSD, ValorSeguroUSD;
    Currency DespAduanTribBRL, OutDespAduanBRL;
    // Written by AtualizaTotalItens. ValorItens can exceed the goods and service parts together
    // when an item has no ProdutoServico.
    double ValorItens = 0, ValorItensProdutos = 0, ValorItensServicos = 0;
    // The second value is the part of the first whose items do not permit a discount, so it is
    // never counted apart from it.
    double ValorPromocional = 0, ValorPromocionalSemDescAcres = 0;

    // Totals written by AtualizaImpostosItens.
    double BaseICMS = 0, ValorICMS = 0, BaseST = 0, ValorST = 0, BaseIPI = 0, ValorIPI = 0, BasePIS = 0, ValorPIS = 0,
           BaseCOFINS = 0, ValorCOFINS = 0, BaseISS = 0, ValorISS = 0, ValorCreditoSimples = 0, BaseSTUltimaCompra = 0,
           ValorSTUltimaCompra = 0, ValorICMSFundoCombatePobrezaDestino = 0, ValorICMSFundoCombatePobrezaOrigem = 0,
           ValorPISRetidoEmServico = 0, ValorCOFINSRetidoEmServico = 0, ValorCSLLRetidoEmServico = 0;
    double ValorICMSOrigem = 0, BaseICMSDest = 0, ValorICMSDest = 0;
    Currency ValorICMSDesonerado;
    TStringList ObservacoesFiscais;

    // Document rules.
    bool RegraConsumidorFinal = false;
    bool RegraDentroEstado = false;
    bool RegraContribuinte = false;
    bool RegraPermiteContribuinteIsento = true;
    bool RegraDestacaIPI = true;
    bool RegraSubtrairICMSProprio = false;
    bool RegraPermiteCreditoSimples = false;

    // These sums read the items at the time of the call, so they stay right even when the stored
    // totals are out of date.
    double ValorPrecoVenda() const;
    double ValorPrecoVendaServicos() const;
    Currency GetSomaPesoLiquido() const;
    Currency GetSomaVlrAduaneiroBRL() const;
    Currency GetSomaVlrFOBUSD() const;

    // The last item with the key, or nullptr.
    TImpostosItemDocumento* TrazItemDocumentoByChave(const std::string& pChave) const;

    // CalculaImpostos calls this one itself before each calculation on a document that has items.
    void AtualizaTotalItens();
    void AtualizaTotalFrete();
    void AtualizaTotalSeguro();
    void AtualizaTotalOutrasTaxas();
    void AtualizaTotalDescontoAcrescimo();
    void AtualizaTotalDespesasAduaneiras();
    // Adds up values already present in the items and calculates no tax, so it belongs after the
    // item taxes.
    void AtualizaImpostosItens();

    // The revision matters only to the checks of each item's goods or service; the document's own
    // requirements are the same for both.
    bool Valida(TRevisaoImpostos pRevisao = TRevisaoImpostos::Atual);

private:
    std::unique_ptr<TImpostosUF> FUFDestino;
    // Set by Valida when there is no destination and cleared by SetUFDestino; UFDestino looks at
    // it only while FUFDestino is null.
    bool FDestinoNaOrigem = false;
};
