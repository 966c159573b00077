// ICMS of the sale items: interstate sharing, own ICMS, effective ICMS, substitution and the
// credit reversal of transfers.
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/tax/KVUCalculoImpostosVenda.h"
#include "shared/tax/KVUContextoItemVenda.h"
#include "shared/taxrecords/KVUImpostosValidacao.h"

namespace {

using enum TEnumRegraTipoTributacao;
using enum TEnumTipoNatureza;

double Arred(double pValor) {
    return ArredondaValor(pValor, 2);
}

bool Cancelado(const TImpostosItemDocumento& pItem) {
    return pItem.Situacao == TEnumSituacaoItem::tfCancelado;
}

// The same three natures get CST 50 in TabelaEstagio1 when ZerarBaseICMSTransfProdTrib is on, so
// both lists have to match.
bool NaturezaTransferencia(TEnumTipoNatureza t) {
    return t == TEnumTipoNatureza_EntradaViaTransferencia || t == TEnumTipoNatureza_SaidaViaTransferencia ||
           t == TEnumTipoNatureza_DevolucaoTransferencia;
}

// IPI is part of the ICMS bases for a final consumer and for an importing branch.
bool IPINaBase(const TImpostosDocumento& d) {
    return d.RegraConsumidorFinal || d.Filial->Importadora;
}

bool DestacaST(const TImpostosItemDocumento& i) {
    return i.RegraTipoSubstituicao == TEnumRegraTipoSubstituicao::TEnumRegraTipoSubstituicao_DestacaST;
}

// The item's rate in percent, or the state's when the item's is zero.
double AliqOuDoEstado(double pItem, double pEstado) {
    return pItem != 0 ? pItem : pEstado;
}

} // namespace

// Runs after CalculaIPI, whose ValorIPI enters the base, and before CalculaICMS and CalculaICMSST,
// which read the fund rate; CalculaICMS also tests ValorICMSDest. RegraAliqICMS must already hold
// the item's rate.
void TCalculoImpostosVenda::CalculaDifal() {
    const TImpostosDocumento& d = *Documento;
    const TEnumTipoNatureza tipo = d.Natureza->TipoNatureza;
    const bool ipiNaBase = IPINaBase(d);
    for (const auto& item : d.ItemDocumentoList) {
        TImpostosItemDocumento& i = *item;
        if (!i.EhProduto() || i.QuantidadeVendida() == 0 || Cancelado(i))
            continue;
        const TContextoItemVenda c = ContextoItemVenda(d, *Configuracoes, i, Revisao());
        const bool aplica = !c.DE && c.CF && !c.CT && !d.Natureza->ConsumoLocal && d.Natureza->CalcTribut &&
                            tipo != TEnumTipoNatureza_Compra && tipo != TEnumTipoNatureza_Devolucao &&
                            tipo != TEnumTipoNatureza_EntradaViaTransferencia && tipo != TEnumTipoNatureza_Sobra &&
                            c.SIT() != TEnumRegraTipoTributacao_NaoTributado &&
                            c.SIT() != TEnumRegraTipoTributacao_Isento &&
                            d.Filial->RegimeTributario != EnumRegimeTributario::rtSimples;
        // The zeros matter downstream: a ValorICMSDest of zero keeps CalculaICMS from grossing up
        // the own base, and a fund rate left over would change its divisor.
        if (!aplica) {
            i.RegraAliqFundoCombatePobrezaDestino = 0;
            i.RegraPercPartilhaICMSDestino = 0;
            i.RegraAliqPartilhaICMSDestino = 0;
            i.RegraAliqPartilhaICMSInter = 0;
            i.ValorICMSOrigem = 0;
            i.BaseICMSDest = 0;
            i.ValorICMSDest = 0;
            i.ValorICMSFundoCombatePobrezaDestino = 0;
            continue;
        }
        const double fcpd = AliqOuDoEstado(c.D.AliqFundoCombatePobreza, c.UD.AliqFundoCombatePobreza);
        i.RegraAliqFundoCombatePobrezaDestino = fcpd;
        i.RegraPercPartilhaICMSDestino = Configuracoes->PercPartilhaICMSDestino;
        i.RegraAliqPartilhaICMSDestino = c.UD.AliqICMSInterno;
        i.RegraAliqPartilhaICMSInter = i.RegraAliqICMS;
        const double aliqIPI = c.Prod.ImpostosFederais->AliqIPI;
        // Rounding covers the gross value and IPI; the signed discount and the apportioned charges
        // are added afterwards as they are.
        double a = Arred(i.ValorBruto() + (ipiNaBase ? i.ValorIPI : 0)) + i.DescontoItem() + i.OutrasTaxasRateado +
                   i.ValorFreteRateado + i.ValorSeguroRateado;
        if (ipiNaBase)
            a += i.ValorFreteRateado * aliqIPI / 100;
        double b = a;
        // Puts the destination ICMS and the fund inside the base: 800 with rates of 18 and 2
        // becomes 800 / 0.80 = 1000.
        if (c.UD.MajorarBaseICMSDestDifal)
            b = a / (1 - (c.UD.AliqICMSInterno + fcpd) / 100);
        // On a base of 1000 with 18 internal and 12 interstate, dif is 60; a p of 100 sends the 60
        // to the destination and leaves zero for the origin.
        const double dif = (i.RegraAliqPartilhaICMSDestino - i.RegraAliqPartilhaICMSInter) / 100 * b;
        const double p = Configuracoes->PercPartilhaICMSDestino;
        i.ValorICMSOrigem = Arred((100 - p) * dif / 100);
        i.BaseICMSDest = Arred(b);
        i.ValorICMSDest = Arred(dif * p / 100);
        // The fund is charged beside the shared difference, on the same base: 2 percent of 1000
        // gives 20.
        if (fcpd > 0) {
            i.BaseICMSFundoCombatePobrezaDestino = Arred(b);
            i.ValorICMSFundoCombatePobrezaDestino = Arred(b * fcpd / 100);
        }
    }
}

// Called by CalculaICMS for each product that is not cancelled. Needs the three-digit CSTIcms from
// DefineCSTICMS: the comparison is with 060 and 500, so an unpadded 60 would not match.
void TCalculoImpostosVenda::CalculaICMSEfetivo(TImpostosItemDocumento* pItem) {
    TCalculoImpostosClass::CalculaICMSEfetivo(pItem);
    TImpostosItemDocumento& i = *pItem;
    if (Cancelado(i)) {
        i.RegraAliqRedICMSEfetivo = Currency();
        i.RegraAliqICMSEfetivo = Currency();
        i.BaseICMSEfetivo = Currency();
        i.ValorICMSEfetivo = Currency();
        return;
    }
    const TImpostosDocumento& d = *Documento;
    if (!i.EhProduto() || !(i.RegraAliqICMSInternoST > 0) || !TextoEm(i.CSTIcms, {"060", "500"}) ||
        !d.RegraConsumidorFinal)
        return;
    const bool destaca = d.Filial->DestacaIPI && d.RegraDestacaIPI;
    double x;
    // With a PrecoVenda of 110 and IPI of 10: forced inside the state, x is 110 when IPI is
    // highlighted and 120 when not; otherwise it is 100 and 110.
    if (d.ForcaDentroEstado)
        x = destaca ? i.PrecoVenda() : i.PrecoVenda() + i.ValorIPI;
    else
        x = destaca ? i.PrecoVenda() - i.ValorIPI : i.PrecoVenda();
    i.RegraAliqRedICMSEfetivo = Currency(i.RegraAliqRedICMS);
    i.BaseICMSEfetivo = Currency(Arred(x));
    i.RegraAliqICMSEfetivo = Currency(i.RegraAliqICMSInternoST);
    i.ValorICMSEfetivo = Currency(Arred(CurrToDouble(i.RegraAliqICMSEfetivo) / 100 * CurrToDouble(i.BaseICMSEfetivo)));
}

// Derives several bases from one sum: f is the full value, r the reduced one, g is r with the
// destination rates inside when the sharing asks for it, and e and m are the unreduced and reduced
// bases stored. Needs CSTIcms from DefineCSTICMS, ValorIPI from CalculaIPI and the fund rate from
// CalculaDifal; CalculaICMSST then uses its results.
void TCalculoImpostosVenda::CalculaICMS() {
    TCalculoImpostosClass::CalculaICMS();
    const TImpostosDocumento& d = *Documento;
    const bool atual = Revisao() != TRevisaoImpostos::Vendalo;
    const bool ipiNaBase = IPINaBase(d);
    const bool ivnc = IsVendaInterestadualNaoContribuinte();
    const TEnumTipoNatureza tipo = d.Natureza->TipoNatureza;
    const TImpostosParceiro& parceiro = *d.Parceiro;
    const bool simples = d.Filial->RegimeTributario == EnumRegimeTributario::rtSimples;
    int n = 0;
    for (const auto& item : d.ItemDocumentoList) {
        ++n;
        TImpostosItemDocumento& i = *item;
        if (Cancelado(i)) {
            i.BaseICMSSemReducao = 0;
            i.BaseICMS = 0;
            i.ValorICMSSemReducao = 0;
            i.ValorICMS = 0;
            i.AliqICMS = 0;
            i.RegraAliqICMS = 0;
            i.ValorICMSMajorado = 0;
            i.ValorICMSMajoradoSemReducao = 0;
            continue;
        }
        if (i.EhProduto()) {
            CalculaICMSEfetivo(&i);
            const TContextoItemVenda c = ContextoItemVenda(d, *Configuracoes, i, Revisao());
            const double aliqIPI = c.Prod.ImpostosFederais->AliqIPI;
            const double v = Arred(i.ValorBruto() + (ipiNaBase ? i.ValorIPI : 0));
            double f = v + i.DescontoItem() + i.OutrasTaxasRateado + i.ValorFreteRateado + i.ValorSeguroRateado;
            // The older revision adds the IPI on the freight here; CalculaDifal adds it in both
            // revisions, so the two bases can differ in the current one.
            if (!atual && ipiNaBase)
                f += i.ValorFreteRateado * aliqIPI / 100;
            const double r = f - Arred(i.RegraAliqRedICMS / 100 * f);
            // Rates of 18 and 2 give 0.80. Together they must stay below 100, since k is a
            // divisor.
            const double k = 1 - (c.UD.AliqICMSInterno + i.RegraAliqFundoCombatePobrezaDestino) / 100;
            // The own base is grossed up when CalculaDifal found a share for the destination and
            // the setting is on: an r of 900 becomes 900 / 0.80 = 1125.
            const double g = (i.ValorICMSDest != 0 && Configuracoes->MajorarBaseICMSProprioPart) ? r / k : r;
            const double h = f / k;
            double e = f, m = g;
            if (parceiro.TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Filial &&
                tipo == TEnumTipoNatureza_SaidaViaTransferencia && d.Filial->BaseICMSMajorada) {
                // The last purchase's freight, IPI and ST join both bases after the reduction, so
                // the reduction percentage does not touch them.
                const double u =
                    c.Prod.ValorFreteUltimaCompra + c.Prod.ValorIpiUltimaCompra + c.Prod.ValorSTUltimaCompra;
                e = f + u;
                m = g + u;
            }
            const TEnumRegraTipoTributacao sit = c.SIT();
            // A substituted item can have own ICMS when it does not have DestacaST, or when ivnc
            // is true. IsentoEstado can have it while c.DE is false.
            const bool proprio = i.RegraAliqICMS > 0 &&
                                 (sit == TEnumRegraTipoTributacao_Tributado ||
                                  (sit == TEnumRegraTipoTributacao_Substituido && (ivnc || !DestacaST(i))) ||
                                  (sit == TEnumRegraTipoTributacao_IsentoEstado && !c.DE)) &&
                                 tipo != TEnumTipoNatureza_NotaComVinculoFuturo && tipo != TEnumTipoNatureza_Sobra;
            if (proprio) {
                const double a = i.RegraAliqICMS;
                i.BaseICMSSemReducao = e;
                i.BaseICMS = m;
                i.AliqICMS = a;
                i.ValorICMS = Arred(m * a / 100);
                i.ValorICMSSemReducao = Arred(a / 100 * e);
                if (atual) {
                    // Uses f and r rather than the stored bases, so purchase costs and gross-up
                    // stay out. With f = 1000, r = 900 and 18 percent, 180 - 162 = 18 is the tax
                    // relieved by the reduction.
                    i.ValorICMSDesonerado = Currency(Arred(f * a / 100) - Arred(r * a / 100));
                    // Both majorated amounts are read by CalculaICMSST, which subtracts one of
                    // them when its own base is grossed up.
                    i.ValorICMSMajorado = Arred(a / 100 * (g / k));
                    i.ValorICMSMajoradoSemReducao = Arred(a / 100 * h);
                }
                if (Configuracoes->ZerarBaseICMSTransfProdTrib && NaturezaTransferencia(tipo)) {
                    i.BaseICMS = 0;
                    i.AliqICMS = 0;
                    i.ValorICMS = 0;
                    i.ValorICMSSemReducao = 0;
                    i.BaseICMSSemReducao = 0;
                }
            }
            // Drops the origin digit: 051 gives 51. A CSOSN such as 500 gives 00 and so matches
            // none of the tests below.
            const std::string c2 = Copy(i.CSTIcms, 2, 2);
            // Replaces any relief computed above: with these codes the whole of f is relieved, at
            // RegraAliqICMSDesonerado.
            if (atual && TextoEm(c2, {"40", "41", "50"}))
                i.ValorICMSDesonerado = Currency(Arred(f * i.RegraAliqICMSDesonerado / 100));
            if (atual && c2 == "51") {
                i.PercentualDiferimento =
                    tipo == TEnumTipoNatureza_SaidaViaTransferencia ? 100 : QuatroCasas(c.O.PercICMSDiferimento);
                if (i.PercentualDiferimento > 0) {
                    i.ValorICMSDiferido = Arred(i.PercentualDiferimento / 100 * i.ValorICMS);
                    // Saved before the subtraction: an ICMS of 180 with 40 percent deferred keeps
                    // 180 here, 72 as deferred and 108 as due.
                    i.ValorICMSSemDiferimento = Currency(i.ValorICMS);
                    i.ValorICMS = i.ValorICMS - i.ValorICMSDiferido;
                } else {
                    TImpostosValidacao::Atual().RegistraMsg(
                        tpErro, TImpostosValidacao::GetMsgIdentItem(n),
                        "% de Diferimento deve ser informado para CST 51. Chave do Item (Filial/Código do Produto): " +
                            i.ChaveParaErro + " Informe no Cadastro " +
                            "de Produtos -> Impostos Estaduais. [TCalculoImpostosVenda.CalculaICMS]");
                }
            }
            if (simples) {
                // Taken before ZeraImpostosItem is called on the item, as it needs
                // BaseICMSSemReducao: 2.5 percent of 1000 gives 25.
                if (d.RegraPermiteCreditoSimples && (sit == TEnumRegraTipoTributacao_Tributado ||
                                                     (sit == TEnumRegraTipoTributacao_Substituido && !DestacaST(i))))
                    i.CreditoSimples = Arred(CurrToDouble(d.Filial->AliqSimples) / 100 * i.BaseICMSSemReducao);
                if (i.CSTIcms != "201")
                    ZeraImpostosItem(&i, true, true, false, atual);
            }
            if (parceiro.TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Entidade &&
                parceiro.DetalheTipoParceiro == TEnumDetTipoParceiro::dtpGovernoEst && parceiro.EntidadeIsenta &&
                c.DE) {
                using enum TEnumAplicacaoRedICMSConsumidorFinal;
                // Without the branch setting t stays zero and the exemption is measured on the
                // full value: 18 percent of 1000 is 180, or 162 with a t of 10.
                double t = 0;
                if (d.Filial->ReducaoBaseICMSConsumidorFinal)
                    t = (c.O.AplicacaoRedICMSConsumidorFinal == TEnumAplicacaoRedICMSConsumidorFinal_Todos ||
                         c.O.AplicacaoRedICMSConsumidorFinal == TEnumAplicacaoRedICMSConsumidorFinal_SomenteDentro)
                            ? c.O.PercRedAliqICMSConsumidorFinal
                            : c.O.PercRedAliqICMS;
                const double base = Arred((1 - t / 100) * (i.PrecoVenda() + i.DescAcrescRateado + i.ValorFreteRateado));
                i.ValorICMSIsencao = Arred(c.O.AliqICMS / 100 * base);
            } else {
                i.ValorICMSIsencao = 0;
            }
            // Resolved here for CalculaICMSST too, which uses the rate when c.DE is true and
            // subtracts the resulting amount from the ST fund.
            i.RegraAliqFundoCombatePobrezaOrigem =
                AliqOuDoEstado(c.O.AliqFundoCombatePobreza, c.UO.AliqFundoCombatePobreza);
            if (i.RegraAliqFundoCombatePobrezaOrigem > 0) {
                i.BaseICMSFundoCombatePobrezaOrigem = i.BaseICMSSemReducao;
                i.ValorICMSFundoCombatePobrezaOrigem =
                    Arred(i.BaseICMSSemReducao * i.RegraAliqFundoCombatePobrezaOrigem / 100);
            }
            i.RegraAliquotaSuportadaConsumidorST = i.RegraAliqICMSInternoST + i.RegraAliqFundoCombatePobrezaOrigem;
        }
        if (!atual)
            continue;
        if (i.ValorICMSDesonerado == Currency()) {
            i.MotivoDesoneracao = TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_NaoDefinido;
        } else {
            // A reason set beforehand survives unless the Suframa test below replaces it; a
            // relieved amount without a reason gets OUTROS.
            if (i.MotivoDesoneracao == TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_NaoDefinido)
                i.MotivoDesoneracao = TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_OUTROS;
            if (!Trim(parceiro.Suframa).empty() && TextoEm(i.CSTIcms, {"030", "040", "041", "050"}))
                i.MotivoDesoneracao = TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_SUFRAMA;
        }
    }
}

// Reads own ICMS and the majorated amounts from CalculaICMS and the fund rates from CalculaDifal
// and CalculaICMS, so it runs after both. Per product it clears the ST fields, decides whether ST
// is due, and then computes base, tax and fund.
void TCalculoImpostosVenda::CalculaICMSST() {
    TCalculoImpostosClass::CalculaICMSST();
    const TImpostosDocumento& d = *Documento;
    const TImpostosNatureza& nat = *d.Natureza;
    const bool atual = Revisao() != TRevisaoImpostos::Vendalo;
    const bool ivnc = IsVendaInterestadualNaoContribuinte();
    const TImpostosParceiro& parceiro = *d.Parceiro;
    const bool serieVinculada = !Trim(nat.SerieVinculada).empty();
    for (const auto& item : d.ItemDocumentoList) {
        TImpostosItemDocumento& i = *item;
        const TContextoItemVenda c = ContextoItemVenda(d, *Configuracoes, i, Revisao());
        if (i.EhProduto()) {
            i.BaseST = 0;
            i.ValorST = 0;
            i.BaseSTUltimaCompra = 0;
            i.ValorSTUltimaCompra = 0;
            i.BaseICMSSTFundoCombatePobreza = 0;
            i.ValorICMSSTFundoCombatePobreza = 0;
        }
        if (i.EhProduto() && c.Substituido()) {
            const std::string& uf = c.UD.SiglaUF();
            // One of these alternatives is enough to rule ST out. The last one compares documents:
            // a partner branch with the seller's own Documento has no ST, save for the two natures
            // named.
            const bool semST =
                (!nat.CalcTribut && !serieVinculada) ||
                (parceiro.TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Especial && c.DE) ||
                ((uf == "PI" || uf == "TO") && !c.DE) || (!(c.O.MVAInterno > 0) && !(c.D.MVAInterno > 0)) ||
                i.RegraTipoSubstituicao != TEnumRegraTipoSubstituicao::TEnumRegraTipoSubstituicao_CalculaST ||
                (parceiro.TipoParceiro == TEnumTipoParceiro::TEnumTipoParceiro_Filial &&
                 parceiro.Documento == d.Filial->Documento &&
                 nat.TipoNatureza != TEnumTipoNatureza_NotaComVinculoFuturo &&
                 nat.TipoNatureza != TEnumTipoNatureza_Sobra);
            if (semST) {
                // CalculaICMS lets a DestacaST item have own ICMS when ivnc is true, so such items
                // are spared the zeroing.
                if (!ivnc)
                    ZeraImpostosItem(&i, true, true, true, false);
            } else {
                const double fcpd = i.RegraAliqFundoCombatePobrezaDestino;
                const double s0 = i.ValorBruto() + i.ValorIPI + i.DescontoItem() + i.ValorFreteRateado +
                                  i.ValorSeguroRateado + i.OutrasTaxasRateado;
                double s1 = s0 - Arred(i.RegraAliqRedICMSInternoST / 100 * s0);
                const bool mj = !c.DE && c.CF && c.CT && c.UD.MajorarBaseICMSDestDifal;
                if (mj)
                    s1 = s1 / (1 - (c.UD.AliqICMSInterno + fcpd) / 100);
                // An s1 of 1000 with RegraMVAOperacao at 40 gives 1400.
                i.BaseST = Arred(s1 + s1 * i.RegraMVAOperacao / 100);
                // The older revision has no majorated own ICMS to subtract.
                const bool majorado = mj && atual;
                double p = 0;
                if (d.RegraSubtrairICMSProprio) {
                    // The deduction follows the choice of own base: reduced amounts with
                    // ReduzBaseICMSProprio, unreduced otherwise. p stays zero when
                    // RegraSubtrairICMSProprio is off.
                    if (c.O.ReduzBaseICMSProprio)
                        p = majorado ? i.ValorICMSMajorado : i.ValorICMS;
                    else
                        p = majorado ? i.ValorICMSMajoradoSemReducao : i.ValorICMSSemReducao;
                    p = QuatroCasas(p);
                }
                // At 18 percent of 1400, less own ICMS of 180, ST is 252 - 180 = 72.
                i.ValorST = Arred(i.RegraAliqICMSInternoST / 100 * i.BaseST - p);
                // Cleared after ValorST has been derived from it; moving this up would turn the
                // tax into -p.
                if (serieVinculada)
                    i.BaseST = 0;
                i.RegraAliqSTFundoCombatePobreza = c.DE ? i.RegraAliqFundoCombatePobrezaOrigem : fcpd;
                if (i.RegraAliqSTFundoCombatePobreza > 0) {
                    i.BaseICMSSTFundoCombatePobreza = i.BaseST;
                    // The origin fund already charged on the own base is deducted: 2 percent of
                    // 1400 is 28, less 20 leaves 8.
                    i.ValorICMSSTFundoCombatePobreza =
                        Arred(i.BaseST * i.RegraAliqSTFundoCombatePobreza / 100) - i.ValorICMSFundoCombatePobrezaOrigem;
                }
            }
        }
        // The zeros written for products above are replaced here, for items without ST too.
        i.BaseSTUltimaCompra = c.Prod.BaseSTUltimaCompra;
        i.ValorSTUltimaCompra = c.Prod.ValorSTUltimaCompra;
        i.ValorICMSUltimaCompra = c.Prod.ValorICMSUltimaCompra;
        if (d.Filial->RegimeTributario == EnumRegimeTributario::rtSimples)
            ZeraImpostosItem(&i, true, false, true, atual);
    }
}

// Handles transfers and leaves the fields of other natures untouched. It uses ValorIPI when
// SomarIPINoCalcCreditoICMS is on, so CalculaIPI comes first.
void TCalculoImpostosVenda::CalculaEstornoCreditoICMS() {
    const TImpostosDocumento& d = *Documento;
    if (!NaturezaTransferencia(d.Natureza->TipoNatureza))
        return;
    const double minima = CurrToDouble(Configuracoes->AliqTransfEstICMS);
    for (const auto& item : d.ItemDocumentoList) {
        TImpostosItemDocumento& i = *item;
        const double l = i.ProdutoServico->AliqICMSUltimaCompra;
        // A last purchase rate equal to the minimum still earns credit; a lower one, or
        // substitution, clears both amounts.
        if (i.RegraTipoTributacao == TEnumRegraTipoTributacao_Substituido || minima > l) {
            i.ValorICMSEstorno = Currency();
            i.ValorICMSCredito = Currency();
            continue;
        }
        // A fixed 10 % of the transfer value stays as credit.
        const double valor = i.ValorBruto() + (Configuracoes->SomarIPINoCalcCreditoICMS ? i.ValorIPI : 0);
        // For a gross value of 1000 at a last purchase rate of 12 percent, without IPI, the credit
        // is 120 and the reversal 120 - 100 = 20.
        i.ValorICMSEstorno = Currency(i.ValorBruto() * l / 100 - 0.10 * valor);
        i.ValorICMSCredito = Currency(i.ValorBruto() * l / 100);
    }
}
