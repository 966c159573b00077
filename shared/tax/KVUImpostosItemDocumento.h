/*
 * Carries one line of the document through the calculation, with inputs, decided rules and results
 * side by side in one object. The document's Atualiza methods read the results and shares from
 * here to build its totals. Whether an item counts as goods or as a service comes from its
 * ProdutoServico, and that decides which totals it feeds. The list below owns the items and hands
 * out plain pointers to them.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TStringList.h"
#include "shared/domain/KVUComissao.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/tax/KVUImpostosProdutoServico.h"

#include <memory>
#include <string>
#include <vector>

// One item of a tax calculation: the caller's inputs, the rules decided and every computed value.
class TImpostosItemDocumento {
public:
    // Inputs.
    std::string ChaveItem;
    std::string ChaveParaErro;
    // Null until the caller sets it. The item is then neither goods nor service, and the
    // document's Valida fails with a message for it.
    std::unique_ptr<TImpostosProdutoServico> ProdutoServico;
    TEnumSituacaoItem Situacao = TEnumSituacaoItem::tfNormal;
    // Price of the whole line. DescontoItem compares it with unit price times quantity, so passing
    // a unit price here would distort the discount and every document total.
    double PrecoVenda() const { return FPrecoVenda; }
    double QuantidadeVendida() const { return FQuantidadeVendida; }
    // List price of one unit, before discount or surcharge; it is the base from which DescontoItem
    // derives a discount that was not stored.
    double PrecoUnitarioSemVariacoes() const { return FPrecoUnitarioSemVariacoes; }
    // Each refuses a value not above zero with a message and keeps the previous one.
    void SetPrecoVenda(double pValor);
    void SetQuantidadeVendida(double pValor);
    void SetPrecoUnitarioSemVariacoes(double pValor);
    // Freely assignable and without the above-zero check of the setters; DescontoItem does not use
    // it, but uses the price without variations.
    double PrecoUnitario = 0;
    // The stored discount, or the difference to the list price when none is stored.
    double DescontoItem() const;
    // Expects a negative number for a discount, the sign the derived value has. Storing 0 goes
    // back to the derived value.
    void SetDescontoItem(double pValor) { FDescontoItem = pValor; }
    // Makes the line count in the document's ValorPromocional as well as in its normal totals.
    bool Promocao = false;
    // Looked at by the document totals only for a promotional item; while false, the line also
    // enters ValorPromocionalSemDescAcres.
    bool PermiteDescontoPromocao = false;
    bool Orcamento = false;
    std::string CSTItemOriginal;
    double ValorCustoMarkup = 0;
    double CustoAquisicao = 0;
    double PercDespOperacional = 0;
    double PercDespOperacionalFixa = 0;
    bool ProdutoSugerido = false;
    double PrecoVendaDest = 0;
    TComissao comissao;
    double VlrUnitarioUSD = 0;
    // Summed by the document's GetSomaPesoLiquido exactly as stored; it is not multiplied by the
    // quantity there.
    Currency PesoLiquido;
    Currency ValorAcrescimoAdicao;
    Currency ValorAntiDumping;

    // Rules.
    bool RegraForcaNormal = false;
    TEnumRegraTipoTributacao RegraTipoTributacao = TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado;
    TEnumRegraTipoSubstituicao RegraTipoSubstituicao = TEnumRegraTipoSubstituicao::TEnumRegraTipoSubstituicao_Tributa;
    double RegraMVAOperacao = 0;
    double RegraAliqRedICMS = 0;
    double RegraAliqICMS = 0;
    double RegraAliqICMSDesonerado = 0;
    double RegraAliqICMSInternoST = 0;
    double RegraAliqRedICMSInternoST = 0;
    double RegraAliqFundoCombatePobrezaOrigem = 0;
    double RegraAliqFundoCombatePobrezaDestino = 0;
    double RegraAliqSTFundoCombatePobreza = 0;
    double RegraPercPartilhaICMSDestino = 0;
    double RegraAliqPartilhaICMSDestino = 0;
    double RegraAliqPartilhaICMSInter = 0;
    double RegraAliquotaSuportadaConsumidorST = 0;
    Currency RegraAliqRedICMSEfetivo;
    Currency RegraAliqICMSEfetivo;

    // Apportioned shares.
    double DescAcrescRateado = 0;
    // The document's AtualizaTotal methods add these shares back into its own totals, so a wrong
    // share changes the document total as well. PrecoTotal includes this one, the freight and the
    // insurance.
    double OutrasTaxasRateado = 0;
    double ValorFreteRateado = 0;
    double ValorSeguroRateado = 0;
    // Customs expenses are totalled by AtualizaTotalDespesasAduaneiras but stay out of PrecoTotal.
    Currency ValorDespAduaneiras;
    // Codes.
    std::string CSTIcms, CSTIPI, CSTPIS, CSTCOFINS, CFOP;
    int CodEnquadramentoIPI = 0;
    std::string CodigoBeneficioFiscal;
    // Own ICMS.
    double AliqICMS = 0, PercRedICMS = 0, BaseICMS = 0, ValorICMS = 0, BaseICMSSemReducao = 0, ValorICMSSemReducao = 0,
           ValorICMSMajorado = 0, ValorICMSMajoradoSemReducao = 0, ValorICMSIsencao = 0, CreditoSimples = 0;
    // Enters the document total only for goods and only when above zero.
    Currency ValorICMSDesonerado;
    TEnumMotivoDesoneracao MotivoDesoneracao = TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_NaoDefinido;
    double PercentualDiferimento = 0, ValorICMSDiferido = 0;
    Currency ValorICMSSemDiferimento;
    // Poverty fund.
    double BaseICMSFundoCombatePobrezaOrigem = 0, ValorICMSFundoCombatePobrezaOrigem = 0,
           BaseICMSFundoCombatePobrezaDestino = 0, ValorICMSFundoCombatePobrezaDestino = 0,
           BaseICMSSTFundoCombatePobreza = 0, ValorICMSSTFundoCombatePobreza = 0;
    // Interstate sharing.
    double ValorICMSOrigem = 0, BaseICMSDest = 0, ValorICMSDest = 0;
    // Substitution.
    double BaseST = 0, ValorST = 0, BaseSTUltimaCompra = 0, ValorSTUltimaCompra = 0, ValorICMSUltimaCompra = 0;
    // Effective ICMS and transfer credit.
    Currency BaseICMSEfetivo, ValorICMSEfetivo, ValorICMSCredito, ValorICMSEstorno;
    // IPI.
    double AliqIPI = 0, BaseIPI = 0, ValorIPI = 0, ValorIPIFrete = 0, AliqIPICalc = 0, BaseIPICalc = 0,
           ValorIPICalc = 0;
    Currency FracaoBaseIPITransf;
    // PIS and COFINS.
    double AliqPIS = 0, BasePIS = 0, ValorPIS = 0, AliqCOFINS = 0, BaseCOFINS = 0, ValorCOFINS = 0, AliqPISCredito = 0,
           ValorPISCredito = 0, AliqCOFINSCredito = 0, ValorCOFINSCredito = 0;
    // Income taxes and margin.
    double ValorIRR = 0, ValorSOC = 0, ValorComissao = 0, ValorComissaoProSug = 0, ValorDespOperacional = 0,
           ValorDespOperacionalFixa = 0, ValorLucro = 0, PercLucro = 0;
    // Service retentions.
    double BasePisCofinsCsllRetido = 0, AliqPISRetidoEmServico = 0, AliqCOFINSRetidoEmServico = 0,
           AliqCSLLRetidoEmServico = 0, ValorPISRetidoEmServico = 0, ValorCOFINSRetidoEmServico = 0,
           ValorCSLLRetidoEmServico = 0;
    // ISS.
    double BaseISS = 0, ValorISS = 0;
    // Import.
    Currency BaseII, AliqII, ValorII, OutrasDespAduaneiras, VlrFOBUSD, VlrFreteUSDRateado, VlrSeguroUSDRateado,
        VlrCIFUSD, VlrAduaneiroBRL, VlrAduaneiroUnitBRL, VlrFornecedorBRL;
    // Observation lines of the item.
    TStringList Observacoes;

    // Line value with the item discount undone, plus the apportioned share and minus the IPI. It
    // depends on ValorIPI, so the result changes once the IPI has been calculated.
    double ValorBruto() const;
    // Line price plus its shares of discount or surcharge, freight, insurance and other charges:
    // 100 - 5 + 8 + 2 + 0 = 105.
    double PrecoTotal() const;
    bool EhServico() const { return ProdutoServico && ProdutoServico->EhServico(); }
    // Not the plain opposite of EhServico: both are false without a ProdutoServico, so code that
    // needs one of the two kinds must test for it.
    bool EhProduto() const { return ProdutoServico && !ProdutoServico->EhServico(); }

    // The older revision has no check here.
    bool Valida(TRevisaoImpostos pRevisao = TRevisaoImpostos::Atual) const;

private:
    // Zero here means not informed, since the setters never store a zero; Valida relies on this
    // for the quantity.
    double FPrecoVenda = 0;
    double FQuantidadeVendida = 0;
    double FPrecoUnitarioSemVariacoes = 0;
    // Zero means that no discount was stored and DescontoItem must derive it.
    double FDescontoItem = 0;
};

// Owning list of the items, in document sequence.
class TImpostosItemDocumentoList {
public:
    // CalculaImpostos uses a count of 0 to return before any total is refreshed.
    int Count() const { return static_cast<int>(FItens.size()); }
    // An index outside the list throws std::out_of_range; a negative one becomes a huge size_t and
    // throws too.
    TImpostosItemDocumento* operator[](int i) const { return FItens.at(static_cast<size_t>(i)).get(); }
    // The list becomes the owner; the returned pointer is for filling in or reading the item and
    // must not be deleted.
    TImpostosItemDocumento* Add(std::unique_ptr<TImpostosItemDocumento> pItem);
    // A new empty item appended to the list.
    TImpostosItemDocumento* Novo();
    // Destroys the items, so all pointers obtained from Add, Novo, the index operator or
    // TrazItemDocumentoByChave become invalid.
    void Clear() { FItens.clear(); }
    // Iteration yields const owning pointers: a loop cannot replace or take an item, but can still
    // change the item's fields.
    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    // Items sit behind pointers so that their addresses survive the growth of the vector; storing
    // them by value would break the pointers handed out by Add.
    std::vector<std::unique_ptr<TImpostosItemDocumento>> FItens;
};
