// IPI, PIS and COFINS, income taxes with commission and profit, service retentions, ISS and the
// final ICMS-rate check of the sale items.
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/tax/KVUCalculoImpostosVenda.h"
#include "shared/tax/KVUContextoItemVenda.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

namespace {

using enum TEnumRegraTipoTributacao;

double Arred(double pValor) {
    return ArredondaValor(pValor, 2);
}

double Arred4(double pValor) {
    return ArredondaValor(pValor, 4);
}

bool Filial(const TImpostosDocumento& d) {
    return d.Parceiro->TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Filial;
}

// The price includes the IPI: the branch highlights it and the document rule keeps it.
bool PrecoComIPI(const TImpostosDocumento& d) {
    return d.Filial->DestacaIPI && d.RegraDestacaIPI;
}

} // namespace

// Builds a base y per product and then either charges IPI on it or, when the price does not carry
// highlighted IPI, stores the same figures in the Calc fields. DefineCSTIPI has to run first,
// since a blank CSTIPI sets the framework code to 0.
void TCalculoImpostosVenda::CalculaIPI() {
    TCalculoImpostosClass::CalculaIPI();
    const TImpostosDocumento& d = *Documento;
    const bool atual = Revisao() != TRevisaoImpostos::Vendalo;
    const bool ipiFrete = d.RegraConsumidorFinal || d.Filial->Importadora;
    int n = 0;
    for (const auto& item : d.ItemDocumentoList) {
        ++n;
        TImpostosItemDocumento& i = *item;
        if (!i.EhProduto())
            continue;
        const TImpostosFederais& f = *i.ProdutoServico->ImpostosFederais;
        const bool destaca = f.AliqIPI > 0 && PrecoComIPI(d);
        // Stays zero for a branch partner unless the nature is an outgoing transfer from a
        // wholesale branch.
        double y = 0;
        if (!Filial(d)) {
            double t = i.PrecoTotal();
            // Negative amounts are reductions, so subtracting them restores the price before the
            // discount: a total of 90 with DescontoItem at -10 gives 100.
            if (i.DescontoItem() < 0)
                t -= i.DescontoItem();
            if (i.DescAcrescRateado < 0)
                t -= i.DescAcrescRateado;
            // Takes the included IPI out of the price: with a factor of 1.10, a total of 110 gives
            // a base of 100.
            y = PrecoComIPI(d) ? Arred(t / f.AliqIPIDecimalParaAcresc()) : Arred(t);
        } else if (d.Natureza->TipoNatureza == TEnumTipoNatureza::TEnumTipoNatureza_SaidaViaTransferencia &&
                   d.Filial->TipoComercio == TEnumTipoComercio::TEnumTipoComercio_Atacado) {
            if (atual && !(i.PrecoVendaDest > 0))
                TImpostosValidacao::Atual().RegistraMsg(
                    tpErro, TImpostosValidacao::GetMsgIdentItem(n),
                    "Preço de Venda não pode ser igual a ZERO na Filial de Destino. Chave do Item (Filial/Código do "
                    "Produto): " +
                        i.ChaveParaErro + " Informe no Cadastro de Produtos. [TCalculoImpostosVenda.CalculaIPI]");
            double p = Arred(i.PrecoVendaDest);
            const bool atacado =
                d.FilialDestino && d.FilialDestino->TipoComercio == TEnumTipoComercio::TEnumTipoComercio_Atacado;
            const double q = atacado ? Configuracoes->PercIPITransfAtacadista : Configuracoes->PercIPITransferencias;
            i.FracaoBaseIPITransf = Currency(q);
            // At q = 80 a price of 50 becomes 40; with 5 of freight and 1 of insurance the base is
            // 46. A q of zero or less keeps the whole price.
            if (q > 0)
                p = Arred(q * p / 100);
            y = i.ValorFreteRateado + p + i.ValorSeguroRateado;
        }
        if (destaca) {
            i.AliqIPI = QuatroCasas(f.AliqIPI);
            i.BaseIPI = y;
            i.ValorIPI = Arred(i.AliqIPI / 100 * i.BaseIPI);
            i.CodEnquadramentoIPI = Trim(i.CSTIPI).empty() ? 0 : f.CodEnquadramentoIPI;
            // Kept outside ValorIPI, under the same condition by which the ICMS bases take in IPI.
            i.ValorIPIFrete = ipiFrete ? Arred(i.AliqIPI / 100 * i.ValorFreteRateado) : 0;
        } else {
            i.AliqIPI = 0;
            i.BaseIPI = 0;
            i.ValorIPI = 0;
            i.ValorIPIFrete = 0;
            // IPI that is not charged is still worked out on the same base and kept apart, so
            // ValorIPI stays zero for the methods that add it to a price or base.
            if (f.AliqIPI > 0) {
                i.AliqIPICalc = QuatroCasas(f.AliqIPI);
                i.BaseIPICalc = y;
                i.ValorIPICalc = Arred(i.AliqIPICalc / 100 * i.BaseIPICalc);
            }
        }
    }
}

namespace {

// The older revision excludes listed codes and asks for rtPresumido or rtReal; the current one
// accepts listed codes whatever the regime. Under rtReal, code 04 can therefore be taxed in the
// older revision but not in the current one.
bool SemPisCofins(const TImpostosDocumento& d, const TImpostosFederais& f, TRevisaoImpostos pRevisao) {
    if ((f.AliqPisVenda == 0 && f.AliqPisValor == 0) || Filial(d) || f.IsentoPisCofins)
        return true;
    if (pRevisao == TRevisaoImpostos::Vendalo) {
        const EnumRegimeTributario r = d.Filial->RegimeTributario;
        return (r != EnumRegimeTributario::rtPresumido && r != EnumRegimeTributario::rtReal) ||
               TextoEm(f.SitPisCof, {"06", "07", "08", "09"});
    }
    return !TextoEm(f.SitPisCof, {"01", "02", "03"});
}

} // namespace

// Each step feeds the next: PIS and COFINS, commission, expenses, profit, then income taxes.
// CalculaIPI and CalculaICMS must run before it, because ValorICMS can leave the PIS base and both
// amounts are costs in CalculaValorLucro.
void TCalculoImpostosVenda::CalculaImpostosFederais() {
    TCalculoImpostosClass::CalculaImpostosFederais();
    TImpostosDocumento& d = *Documento;
    const TImpostosFilial& filial = *d.Filial;
    for (const auto& item : d.ItemDocumentoList) {
        TImpostosItemDocumento& i = *item;
        // Taken without const because the branch rates filled in below are written to the
        // product's own tax record and remain there after the call.
        TImpostosFederais& f = *i.ProdutoServico->ImpostosFederais;
        if (!(f.AliqPisVenda > 0))
            f.AliqPisVenda = CurrToDouble(filial.AliqPisVenda);
        if (!(f.AliqCofVenda > 0))
            f.AliqCofVenda = CurrToDouble(filial.AliqCofVenda);
        if (SemPisCofins(d, f, Revisao())) {
            i.BasePIS = i.BaseCOFINS = i.AliqPIS = i.AliqCOFINS = i.ValorPIS = i.ValorCOFINS = 0;
        } else if (!(f.AliqPisValor > 0) || !(f.AliqCofValor > 0)) {
            // With a total of 110, an IPI factor of 1.10 and ICMS of 18, the base is 100 - 18 = 82
            // when the ICMS is removed.
            i.BasePIS = PrecoComIPI(d) ? Arred(i.PrecoTotal() / f.AliqIPIDecimalParaAcresc()) : Arred(i.PrecoTotal());
            if (f.RetiraICMSProprioDaBasePisCofins)
                i.BasePIS -= i.ValorICMS;
            i.BaseCOFINS = i.BasePIS;
            i.AliqPIS = f.AliqPisVenda;
            i.AliqCOFINS = f.AliqCofVenda;
            i.ValorPIS = Arred(i.AliqPIS / 100 * i.BasePIS);
            i.ValorCOFINS = Arred(i.AliqCOFINS / 100 * i.BaseCOFINS);
        } else {
            i.BasePIS = i.BaseCOFINS = i.AliqPIS = i.AliqCOFINS = 0;
            // Tax by quantity applies when both per-unit values are positive; one of them alone
            // sends the item to the percentage branch above.
            i.ValorPIS = f.AliqPisValor * i.QuantidadeVendida();
            i.ValorCOFINS = i.QuantidadeVendida() * f.AliqCofValor;
        }
        i.AliqPISCredito = i.ValorPISCredito = i.AliqCOFINSCredito = i.ValorCOFINSCredito = 0;

        // Guards the divisions below; when ValorItens is not positive, the commission fields keep
        // their values.
        if (d.ValorItens > 0) {
            if (!(i.PrecoVenda() > 0) || !(i.PrecoTotal() > 0)) {
                i.ValorComissao = 0;
                i.ValorComissaoProSug = 0;
            } else {
                // Spreads instalments and down payment by price: an item of 50 in a ValorItens of
                // 200 takes 30 of a ValorParcelas of 120 and 20 of a ValorEntrada of 80.
                i.ValorComissao = Arred(i.comissao.CalculaComissao(i.PrecoVenda() * d.ValorParcelas / d.ValorItens,
                                                                   i.PrecoVenda() * d.ValorEntrada / d.ValorItens,
                                                                   i.PrecoVenda(), i.PrecoTotal(), i.ValorCustoMarkup));
                if (i.ProdutoSugerido && d.Natureza->GeraFinanceiro)
                    i.ValorComissaoProSug = Arred(i.comissao.CalculaComissaoProSug(i.PrecoTotal()));
            }
        }
        // A negative item percentage stands for the branch's.
        const double perc = i.PercDespOperacional < 0 ? filial.PercDespOperacional : i.PercDespOperacional;
        // Zero is a valid percentage of the item and does not fall back.
        const double percFixa =
            i.PercDespOperacionalFixa < 0 ? filial.PercDespOperacionalFixa : i.PercDespOperacionalFixa;
        i.ValorDespOperacional = Arred(i.PrecoTotal() * perc / 100);
        i.ValorDespOperacionalFixa = Arred(i.PrecoTotal() * percFixa / 100);

        i.ValorLucro = CalculaValorLucro(&i, &d);
        if (i.PrecoTotal() > 0)
            i.PercLucro = Arred4(i.ValorLucro / i.PrecoTotal() * 100);
        auto aliquota = [&](double pAliq) {
            if (filial.RegimeTributario != EnumRegimeTributario::rtReal)
                return pAliq;
            // Under rtReal the tax falls on the profit, so the rate is scaled to the price: 9
            // percent with a profit of 20 percent gives 1.8. A loss gives zero.
            const double a = Arred4(pAliq * i.PercLucro / 100);
            return a < 0 ? 0.0 : a;
        };
        i.ValorSOC = Arred4(i.PrecoTotal() * aliquota(f.AliqSOC) / 100);
        i.ValorIRR = Arred4(i.PrecoTotal() * aliquota(f.AliqIRRF) / 100);
    }
}

// Under rtReal the taxes depend on the profit being sought, so the equation is solved for it:
// price 100, costs 69 and rates 9 and 15 give 31 / 1.24 = 25. In the other regimes both taxes come
// off the price, so rates of 1 and 1 give 100 - 1 - 1 - 69 = 29.
double TCalculoImpostosVenda::CalculaValorLucro(TImpostosItemDocumento* pItem, TImpostosDocumento* pDocumento) {
    const TImpostosItemDocumento& i = *pItem;
    const TImpostosFederais& f = *i.ProdutoServico->ImpostosFederais;
    const double t = i.PrecoTotal();
    const double s = f.AliqSOC;
    const double ir = f.AliqIRRF;
    const double k = i.CustoAquisicao + i.ValorPIS + i.ValorCOFINS + i.ValorIPI + i.ValorComissao +
                     i.ValorDespOperacional + i.ValorICMS + i.ValorDespOperacionalFixa;
    if (pDocumento->Filial->RegimeTributario == EnumRegimeTributario::rtReal)
        return Arred4((t - k) / (s / 100 + 1 + ir / 100));
    return t - Arred4(t * s / 100) - Arred4(t * ir / 100) - k;
}

void TCalculoImpostosVenda::CalculaRetencoesServico() {
    TCalculoImpostosClass::CalculaRetencoesServico();
    const TImpostosDocumento& d = *Documento;
    if (d.Parceiro->TipoParceiro != TEnumTipoParceiro::TEnumTipoParceiro_Juridica || d.Parceiro->Simples)
        return;
    const TImpostosFilial& filial = *d.Filial;
    // Nothing is withheld while the services stay below the branch's limit.
    const bool abaixoDoLimite = filial.LimiteRetencao > Currency() &&
                                Arred(CurrToDouble(filial.LimiteRetencao)) > Arred(d.ValorPrecoVendaServicos());
    for (const auto& item : d.ItemDocumentoList) {
        TImpostosItemDocumento& i = *item;
        if (!i.EhServico() || !i.ProdutoServico->ImpostosFederais->RetemPisCofCSSL)
            continue;
        // Clears amounts from an earlier run. Services equal to the limit are not below it, so
        // with a limit of 200 a total of 200 has tax withheld; a zero limit switches the test off.
        if (abaixoDoLimite) {
            i.BasePisCofinsCsllRetido = 0;
            i.AliqPISRetidoEmServico = i.AliqCOFINSRetidoEmServico = i.AliqCSLLRetidoEmServico = 0;
            i.ValorPISRetidoEmServico = i.ValorCOFINSRetidoEmServico = i.ValorCSLLRetidoEmServico = 0;
            continue;
        }
        i.BasePisCofinsCsllRetido = i.PrecoVenda();
        i.AliqPISRetidoEmServico = CurrToDouble(filial.AliqPisParaRetencaoEmServico);
        i.AliqCOFINSRetidoEmServico = CurrToDouble(filial.AliqCofinsParaRetencaoEmServico);
        i.AliqCSLLRetidoEmServico = CurrToDouble(filial.AliqCsllParaRetencaoEmServico);
        i.ValorPISRetidoEmServico = Arred(i.BasePisCofinsCsllRetido * i.AliqPISRetidoEmServico / 100);
        i.ValorCOFINSRetidoEmServico = Arred(i.BasePisCofinsCsllRetido * i.AliqCOFINSRetidoEmServico / 100);
        i.ValorCSLLRetidoEmServico = Arred(i.BasePisCofinsCsllRetido * i.AliqCSLLRetidoEmServico / 100);
    }
}

void TCalculoImpostosVenda::CalculaISS() {
    TCalculoImpostosClass::CalculaISS();
    const TImpostosDocumento& d = *Documento;
    if (d.Filial->RegimeTributario == EnumRegimeTributario::rtSimples)
        return;
    for (const auto& item : d.ItemDocumentoList) {
        TImpostosItemDocumento& i = *item;
        if (!i.EhServico() || i.QuantidadeVendida() == 0)
            continue;
        // The cast depends on the EhServico() test above; moved before it, a product would be read
        // as a TImpostosServico.
        const auto& servico = static_cast<const TImpostosServico&>(*i.ProdutoServico);
        // The older revision lets a service through without municipal data: it has no ISS rate.
        if (!servico.ImpostosMunicipais)
            continue;
        // DescontoItem is signed, so a discount lowers the sum: 100 gross, -10 and 5 of freight
        // give 95, and 5 percent ISS gives 4.75.
        i.BaseISS =
            i.DescontoItem() + i.ValorBruto() + i.OutrasTaxasRateado + i.ValorFreteRateado + i.ValorSeguroRateado;
        i.ValorISS = Arred(servico.ImpostosMunicipais->AliqISSQN / 100 * i.BaseISS);
    }
}

// Registers an error for each product that should carry ICMS but has a zero rate; the items
// themselves are not changed.
void TCalculoImpostosVenda::ValidaAliquotaICMS() {
    TCalculoImpostosClass::ValidaAliquotaICMS();
    const TImpostosDocumento& d = *Documento;
    if (d.TipoNota != TEnumImpostosTipoNota::TEnumImpostosTipoNota_Emitida)
        return;
    // A nature that does not tax is still checked when it has a SerieVinculada.
    if (!d.Natureza->CalcTribut && Trim(d.Natureza->SerieVinculada).empty())
        return;
    int n = 0;
    for (const auto& item : d.ItemDocumentoList) {
        // Counted before the skips, so the number in the message is the item's one-based position
        // in the document.
        ++n;
        const TImpostosItemDocumento& i = *item;
        // A cancelled item had its rate cleared by the ICMS step: it is no missing rate.
        if (i.EhServico() || i.RegraAliqICMS != 0 || i.Situacao == TEnumSituacaoItem::tfCancelado)
            continue;
        const TEnumRegraTipoTributacao sit = i.RegraTipoTributacao;
        // IsentoEstado needs a rate just outside the state, where the exemption does not hold.
        if (sit == TEnumRegraTipoTributacao_Tributado || sit == TEnumRegraTipoTributacao_Substituido ||
            (sit == TEnumRegraTipoTributacao_IsentoEstado && !d.RegraDentroEstado))
            TImpostosValidacao::Atual().RegistraMsg(
                tpErro, TImpostosValidacao::GetMsgIdentItem(n),
                "Alíquota de ICMS não pode ser igual a ZERO. Chave do Item (Filial/Código do Produto): " +
                    i.ChaveParaErro + " Informe no Cadastro " +
                    "de Produtos ou na Tabela de Configurações da UF. [TCalculoImpostosVenda.ValidaAliquotaICMS]");
    }
}
