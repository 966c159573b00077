/*
 * Calculates the taxes of an import document, from the dollar price of each item to its taxes,
 * codes and notes in local currency. The work is cut into small steps, grouped in four tables that
 * run one after another over all the items. Between tables the document's sums are stored in the
 * FSoma fields, because the sharing steps need totals that exist only once all items have passed
 * the table before. It replaces the base calculation entirely and shares its own expenses, so the
 * base apportioning by sale value is not used.
 */
#include "shared/tax/KVUCalculoImpostosImportacao.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/tax/KVUImpostosConfiguracoes.h"
#include "shared/tax/KVUImpostosDocumento.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

namespace {

using TPasso = void (TCalculoImpostosImportacao::*)(TImpostosItemDocumento&);
using I = TCalculoImpostosImportacao;

// Stands alone because the insurance is shared by the sum of these FOB values, which must be
// complete first.
constexpr TPasso Passo1[] = {&I::CalculaVlrFOBUSD};
// Both shares must be known before the next table adds them to the FOB value.
constexpr TPasso Passo2[] = {&I::RateiaFreteUSD, &I::RateiaSeguroUSD};
// The order matters: the customs value is built on the CIF value, and the unit value on the
// customs value.
constexpr TPasso Passo3[] = {&I::CalculaVlrCIFUSD, &I::CalculaVlrAduaneiroBRL, &I::CalculaVlrAduaneiroUnitBRL};
// Steps read what earlier ones left in the item, so the order is part of the calculation. The
// import duty comes before the IPI base, while the duty, IPI, PIS, COFINS and taxable customs
// expenses all come before the ICMS base. A new step belongs after the ones whose results it
// reads.
constexpr TPasso Passo4[] = {
    &I::CalculaValorFreteBRL,
    &I::CalculaValorSeguroBRL,
    &I::CalculaPrecoVenda,
    &I::DefineAliqII,
    &I::DefineBaseII,
    &I::CalculaValorII,
    &I::DefineAliqIPI,
    &I::CalculaBaseIPI,
    &I::CalculaValorIPI,
    &I::DefineAliqPIS,
    &I::DefineBasePIS,
    &I::CalculaValorPIS,
    &I::DefineAliqCOFINS,
    &I::DefineBaseCOFINS,
    &I::CalculaValorCOFINS,
    &I::RateiaDespAduanTrib,
    &I::RateiaOutDespAduan,
    &I::DefineAliqICMS,
    &I::DefinePercRedICMS,
    &I::CalculaBaseICMS,
    &I::CalculaValorICMS,
    &I::CalculaVlrFornecedorBRL,
    &I::CalculaOutrasTaxasRateado,
    &I::DefineAliqPISCredito,
    &I::CalculaValorPISCredito,
    &I::DefineAliqCOFINSCredito,
    &I::CalculaValorCOFINSCredito,
    &I::DefineTipoTributacaoTributado,
    &I::DefineCSTICMSItem,
    &I::DefineTipoSubstituicaoTributa,
    &I::ZeraAliqRedICMSInternoST,
    &I::ZeraMVAOperacao,
    &I::ZeraAliqICMSInternoST,
    &I::ZeraBaseST,
    &I::ZeraValorST,
    &I::DefineCSTIPIItem,
    &I::ZeraValorIRR,
    &I::DefineCSTPISItem,
    &I::DefineCSTCOFINSItem,
    &I::DefineCFOPItem,
};

double D(Currency c) {
    return CurrToDouble(c);
}

// A share of a total over a sum that may be zero: nothing to share then.
double Parte(double pTotal, double pSoma, double pDoItem) {
    // The item's part by proportion: 300 over a sum of 30 gives 100 to an item with 10.
    return pSoma == 0 ? 0 : pTotal / pSoma * pDoItem;
}

} // namespace

// Validates, runs the four tables with the sums between them, then adds up the totals and writes
// the notes.
void TCalculoImpostosImportacao::CalculaImpostos() {
    // The steps read every record that validation asks for: they never run without them.
    if (!Valida())
        PararSeHouverMensagens();
    // Takes one item through a whole table before moving to the next, so a step may rely on its
    // own item and the stored sums, but not on other items having been through the same table.
    auto passo = [this](const auto& pPassos) {
        for (const auto& item : Documento->ItemDocumentoList)
            for (TPasso p : pPassos)
                (this->*p)(*item);
    };
    passo(Passo1);
    // Weight and FOB sums are the divisors for freight and insurance in the next table.
    FSomaPesoLiquido = D(Documento->GetSomaPesoLiquido());
    FSomaVlrFOBUSD = D(Documento->GetSomaVlrFOBUSD());
    passo(Passo2);
    passo(Passo3);
    // Taken after the customs values are complete and before the last table, which divides the
    // customs expenses by it.
    FSomaVlrAduaneiroBRL = D(Documento->GetSomaVlrAduaneiroBRL());
    passo(Passo4);
    // Totals come after the last step, as the document sums what the items hold by then.
    AtualizaTotais();
    GeraObservacoesFiscais();
}

// Replaces the sale texts of the base class with at most one line. With a deferral and a TTD
// number N it reads "ICMS Diferido. TTD nr. N"; with neither, nothing is added. Under the Vendalo
// revision old notes are still cleared, but none are written.
void TCalculoImpostosImportacao::GeraObservacoesFiscais() {
    LimpaObservacoesFiscais();
    if (Revisao() == TRevisaoImpostos::Vendalo)
        return;
    std::string linha;
    if (Configuracoes->PercDiferimentoImportacao > Currency())
        linha = "ICMS Diferido.";
    const std::string ttd = Trim(Configuracoes->TTD_NFImp);
    if (!ttd.empty()) {
        if (!linha.empty())
            linha += " ";
        linha += "TTD nr. " + ttd;
    }
    if (!Trim(linha).empty())
        Documento->ObservacoesFiscais.Add(linha);
}

void TCalculoImpostosImportacao::CalculaVlrFOBUSD(TImpostosItemDocumento& i) {
    i.VlrFOBUSD = Currency(i.VlrUnitarioUSD * i.QuantidadeVendida());
}

// Freight is shared by net weight and not by value, so a document without weights gives the items
// no freight.
void TCalculoImpostosImportacao::RateiaFreteUSD(TImpostosItemDocumento& i) {
    i.VlrFreteUSDRateado = Currency(Parte(D(Documento->ValorFreteUSD), FSomaPesoLiquido, D(i.PesoLiquido)));
}

// Insurance follows the FOB value, the measure of what is insured, and not the weight used for
// freight.
void TCalculoImpostosImportacao::RateiaSeguroUSD(TImpostosItemDocumento& i) {
    i.VlrSeguroUSDRateado = Currency(Parte(D(Documento->ValorSeguroUSD), FSomaVlrFOBUSD, D(i.VlrFOBUSD)));
}

void TCalculoImpostosImportacao::CalculaVlrCIFUSD(TImpostosItemDocumento& i) {
    i.VlrCIFUSD = i.VlrFOBUSD + i.VlrFreteUSDRateado + i.VlrSeguroUSDRateado;
}

// Converts the CIF value at the fiscal rate and adds the item's surcharge, already in local
// currency: 120 dollars at 5.00 plus 10.00 gives 610.00. This is the base from which the duty,
// IPI, PIS and COFINS start.
void TCalculoImpostosImportacao::CalculaVlrAduaneiroBRL(TImpostosItemDocumento& i) {
    i.VlrAduaneiroBRL = Currency(D(i.VlrCIFUSD) * D(Documento->DolarFiscal) + D(i.ValorAcrescimoAdicao));
}

void TCalculoImpostosImportacao::CalculaVlrAduaneiroUnitBRL(TImpostosItemDocumento& i) {
    // An item without quantity (a complementary note) has no unit value.
    i.VlrAduaneiroUnitBRL =
        i.QuantidadeVendida() == 0 ? Currency() : Currency(D(i.VlrAduaneiroBRL) / i.QuantidadeVendida());
}

// Freight has an exchange rate of its own, so this amount can differ from the freight contained in
// the customs value, which was converted at the fiscal rate.
void TCalculoImpostosImportacao::CalculaValorFreteBRL(TImpostosItemDocumento& i) {
    i.ValorFreteRateado = D(i.VlrFreteUSDRateado) * D(Documento->DolarFrete);
}

void TCalculoImpostosImportacao::CalculaValorSeguroBRL(TImpostosItemDocumento& i) {
    i.ValorSeguroRateado = D(i.VlrSeguroUSDRateado) * D(Documento->DolarSeguro);
}

// Adds goods, surcharge, freight and insurance in local currency, so both conversions above must
// have run. 10 dollars times 10 units at 5.00, plus 10.00, 50.00 and 5.00, gives 565.00.
void TCalculoImpostosImportacao::CalculaPrecoVenda(TImpostosItemDocumento& i) {
    i.SetPrecoVenda(i.VlrUnitarioUSD * D(Documento->DolarFiscal) * i.QuantidadeVendida() + D(i.ValorAcrescimoAdicao) +
                    i.ValorFreteRateado + i.ValorSeguroRateado);
    // The unit price is derived back from the total, 56.50 in that example, and keeps ten decimals
    // so that multiplying by the quantity stays close to the total. Zero quantity gives zero.
    i.PrecoUnitario = i.QuantidadeVendida() == 0 ? 0 : ArredondaValor(i.PrecoVenda() / i.QuantidadeVendida(), 10);
    i.SetPrecoUnitarioSemVariacoes(i.PrecoUnitario);
}

// A product without an import record gets a rate of zero and so no duty. The pointer is only
// borrowed from the product.
void TCalculoImpostosImportacao::DefineAliqII(TImpostosItemDocumento& i) {
    const TImpostosImportacao* imp = i.ProdutoServico->ImpImportacao.get();
    i.AliqII = Currency(imp ? imp->AliqII : 0);
}

void TCalculoImpostosImportacao::DefineBaseII(TImpostosItemDocumento& i) {
    i.BaseII = i.VlrAduaneiroBRL;
}

void TCalculoImpostosImportacao::CalculaValorII(TImpostosItemDocumento& i) {
    i.ValorII = Currency(D(i.BaseII) * D(i.AliqII) / 100);
}

void TCalculoImpostosImportacao::DefineAliqIPI(TImpostosItemDocumento& i) {
    i.AliqIPI = i.ProdutoServico->ImpostosFederais->AliqIPI;
}

// The duty is part of the IPI base: a customs value of 610.00 with 14% duty, 85.40, gives 695.40.
void TCalculoImpostosImportacao::CalculaBaseIPI(TImpostosItemDocumento& i) {
    i.BaseIPI = D(i.VlrAduaneiroBRL + i.ValorII);
}

void TCalculoImpostosImportacao::CalculaValorIPI(TImpostosItemDocumento& i) {
    i.ValorIPI = ArredondaValor(i.BaseIPI * i.AliqIPI / 100, 4);
}

// Uses the import rate; the rate for sales serves only the credit further down.
void TCalculoImpostosImportacao::DefineAliqPIS(TImpostosItemDocumento& i) {
    i.AliqPIS = i.ProdutoServico->ImpostosFederais->AliqPisImp;
}

// The customs value alone, without duty or IPI. The credit step reads this same base again.
void TCalculoImpostosImportacao::DefineBasePIS(TImpostosItemDocumento& i) {
    i.BasePIS = D(i.VlrAduaneiroBRL);
}

void TCalculoImpostosImportacao::CalculaValorPIS(TImpostosItemDocumento& i) {
    i.ValorPIS = ArredondaValor(i.BasePIS * i.AliqPIS / 100, 4);
}

void TCalculoImpostosImportacao::DefineAliqCOFINS(TImpostosItemDocumento& i) {
    i.AliqCOFINS = i.ProdutoServico->ImpostosFederais->AliqCofImp;
}

void TCalculoImpostosImportacao::DefineBaseCOFINS(TImpostosItemDocumento& i) {
    i.BaseCOFINS = D(i.VlrAduaneiroBRL);
}

void TCalculoImpostosImportacao::CalculaValorCOFINS(TImpostosItemDocumento& i) {
    i.ValorCOFINS = ArredondaValor(i.BaseCOFINS * i.AliqCOFINS / 100, 4);
}

// Shared by customs value. This part enters the ICMS base, unlike the other customs expenses of
// the next step, which reach only OutrasTaxasRateado.
void TCalculoImpostosImportacao::RateiaDespAduanTrib(TImpostosItemDocumento& i) {
    i.ValorDespAduaneiras = Currency(Parte(D(Documento->DespAduanTribBRL), FSomaVlrAduaneiroBRL, D(i.VlrAduaneiroBRL)));
}

void TCalculoImpostosImportacao::RateiaOutDespAduan(TImpostosItemDocumento& i) {
    i.OutrasDespAduaneiras =
        Currency(ArredondaValor(Parte(D(Documento->OutDespAduanBRL), FSomaVlrAduaneiroBRL, D(i.VlrAduaneiroBRL)), 4));
}

// A configured rate above zero wins over the product's rate for the origin state.
void TCalculoImpostosImportacao::DefineAliqICMS(TImpostosItemDocumento& i) {
    const double configurada = D(Configuracoes->AliqICMSImportacao);
    i.AliqICMS = configurada > 0 ? configurada : i.ProdutoServico->ImpIufOrigem->AliqICMS;
}

void TCalculoImpostosImportacao::DefinePercRedICMS(TImpostosItemDocumento& i) {
    i.PercRedICMS = i.ProdutoServico->ImpIufOrigem->PercRedAliqICMS;
}

void TCalculoImpostosImportacao::CalculaBaseICMS(TImpostosItemDocumento& i) {
    // Grossed up by the configured import rate even when the rate came from the product.
    const double soma =
        D(i.VlrAduaneiroBRL + i.ValorII) + i.ValorIPI + i.ValorPIS + i.ValorCOFINS + D(i.ValorDespAduaneiras);
    // The tax is part of its own base. A sum of 820.00 with 18% configured gives 820 / 0.82 =
    // 1000.00, and a 10% reduction makes that 900.00. Without a configured rate the divisor is 1
    // and the sum stays as it is. The configured rate must stay below 100.
    i.BaseICMS = ArredondaValor(soma * (1 - i.PercRedICMS / 100) / (1 - D(Configuracoes->AliqICMSImportacao) / 100), 4);
}

// Works out the full tax and then takes off the deferred part: a base of 1000.00 at 18% gives
// 180.00, and half deferred leaves 90.00. The Vendalo revision keeps the full amount.
void TCalculoImpostosImportacao::CalculaValorICMS(TImpostosItemDocumento& i) {
    const bool atual = Revisao() != TRevisaoImpostos::Vendalo;
    if (atual)
        i.PercentualDiferimento = D(Configuracoes->PercDiferimentoImportacao);
    i.ValorICMS = ArredondaValor(i.BaseICMS * i.AliqICMS / 100, 4);
    if (atual && i.PercentualDiferimento > 0) {
        i.ValorICMSDiferido = ArredondaValor(i.PercentualDiferimento / 100 * i.ValorICMS, 2);
        // The full amount has to be saved before the next line reduces it.
        i.ValorICMSSemDiferimento = Currency(i.ValorICMS);
        i.ValorICMS = i.ValorICMS - i.ValorICMSDiferido;
    }
}

// Starts from the FOB value, without freight or insurance, and has its own exchange rate.
void TCalculoImpostosImportacao::CalculaVlrFornecedorBRL(TImpostosItemDocumento& i) {
    i.VlrFornecedorBRL = Currency(D(i.VlrFOBUSD) * D(Documento->DolarFornecedor));
}

// Gathers the charges that have no place in the price: PIS, duty, COFINS and both kinds of customs
// expenses. IPI and ICMS are left out of the sum.
void TCalculoImpostosImportacao::CalculaOutrasTaxasRateado(TImpostosItemDocumento& i) {
    i.OutrasTaxasRateado =
        i.ValorPIS + D(i.ValorII) + i.ValorCOFINS + D(i.ValorDespAduaneiras) + D(i.OutrasDespAduaneiras);
}

// The credit goes by the sales rate of the product, or that of the branch when the product has
// none above zero. It can therefore differ from the PIS charged on the import.
void TCalculoImpostosImportacao::DefineAliqPISCredito(TImpostosItemDocumento& i) {
    const double federal = i.ProdutoServico->ImpostosFederais->AliqPisVenda;
    i.AliqPISCredito = federal > 0 ? federal : D(Documento->Filial->AliqPisVenda);
}

void TCalculoImpostosImportacao::CalculaValorPISCredito(TImpostosItemDocumento& i) {
    i.ValorPISCredito = ArredondaValor(i.BasePIS * i.AliqPISCredito / 100, 4);
}

// Same choice as for PIS: product first, then branch.
void TCalculoImpostosImportacao::DefineAliqCOFINSCredito(TImpostosItemDocumento& i) {
    const double federal = i.ProdutoServico->ImpostosFederais->AliqCofVenda;
    i.AliqCOFINSCredito = federal > 0 ? federal : D(Documento->Filial->AliqCofVenda);
}

void TCalculoImpostosImportacao::CalculaValorCOFINSCredito(TImpostosItemDocumento& i) {
    i.ValorCOFINSCredito = ArredondaValor(i.BaseCOFINS * i.AliqCOFINSCredito / 100, 4);
}

void TCalculoImpostosImportacao::DefineTipoTributacaoTributado(TImpostosItemDocumento& i) {
    i.RegraTipoTributacao = TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Tributado;
}

// Deferral takes precedence over a reduced base, so an item with both gets 51 and not 20. The code
// is filled to three places: "20" becomes "020".
void TCalculoImpostosImportacao::DefineCSTICMSItem(TImpostosItemDocumento& i) {
    std::string cst = "00";
    // The older revision knows no deferral.
    if (Revisao() != TRevisaoImpostos::Vendalo && Configuracoes->PercDiferimentoImportacao > Currency())
        cst = "51";
    else if (i.PercRedICMS != 0)
        cst = "20";
    i.CSTIcms = PreencheEsquerda(cst, U'0', 3);
}

void TCalculoImpostosImportacao::DefineTipoSubstituicaoTributa(TImpostosItemDocumento& i) {
    i.RegraTipoSubstituicao = TEnumRegraTipoSubstituicao::TEnumRegraTipoSubstituicao_Tributa;
}

// This and the next four steps clear the substitution values, since the import calculation works
// out none and amounts from an earlier calculation would otherwise stay in the item.
void TCalculoImpostosImportacao::ZeraAliqRedICMSInternoST(TImpostosItemDocumento& i) {
    i.RegraAliqRedICMSInternoST = 0;
}

void TCalculoImpostosImportacao::ZeraMVAOperacao(TImpostosItemDocumento& i) {
    i.RegraMVAOperacao = 0;
}

void TCalculoImpostosImportacao::ZeraAliqICMSInternoST(TImpostosItemDocumento& i) {
    i.RegraAliqICMSInternoST = 0;
}

void TCalculoImpostosImportacao::ZeraBaseST(TImpostosItemDocumento& i) {
    i.BaseST = 0;
}

void TCalculoImpostosImportacao::ZeraValorST(TImpostosItemDocumento& i) {
    i.ValorST = 0;
}

// With this CST, ValidaCodEnquadramentoIPI expects a classification code from 601 to 608, or 999.
void TCalculoImpostosImportacao::DefineCSTIPIItem(TImpostosItemDocumento& i) {
    i.CSTIPI = "00";
}

void TCalculoImpostosImportacao::ZeraValorIRR(TImpostosItemDocumento& i) {
    i.ValorIRR = 0;
}

void TCalculoImpostosImportacao::DefineCSTPISItem(TImpostosItemDocumento& i) {
    i.CSTPIS = "50";
}

void TCalculoImpostosImportacao::DefineCSTCOFINSItem(TImpostosItemDocumento& i) {
    i.CSTCOFINS = "50";
}

// Takes the in-state code of the operation for all items, without comparing the states of origin
// and destination.
void TCalculoImpostosImportacao::DefineCFOPItem(TImpostosItemDocumento& i) {
    i.CFOP = Documento->Natureza->NaturezaDentro;
}
