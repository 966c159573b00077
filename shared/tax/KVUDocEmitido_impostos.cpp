// Tax calculation of an issued document: a fresh tax model built from the document, calculated by
// an engine of its own. It lives with the tax engine, which stands above the domain records.
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUConfiguracoes.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/tax/KVUImpostos.h"
#include "shared/tax/KVUParametrosSistema.h"

#include <cmath>
#include <exception>

namespace {

// Drops the sign, so a quantity stored as -3 reaches the model as 3.
double Abs(Currency c) {
    return std::fabs(CurrToDouble(c));
}

// Keeps the sign, unlike Abs.
double D(Currency c) {
    return CurrToDouble(c);
}

// The model takes whole copies of the tax records, so that a recalculated document carries the
// same poverty-fund rates, importer flag, ST note and PIS/COFINS base rule as the sale did.
template <class R> std::unique_ptr<R> Copia(const std::unique_ptr<R>& pOrigem) {
    // A null record stays null. The copy also protects the document: the sale rules overwrite
    // fields of the state records, such as CalcSub, and those writes must not reach the document's
    // own data.
    return pOrigem ? std::make_unique<R>(*pOrigem) : nullptr;
}

// Comes first in the calculation, because the partner and the destination UF are both worked out
// by comparing against the consumer-sale key set here.
std::unique_ptr<TImpostosConfiguracoes> MontaConfiguracoes(const TDocEmitido& pDoc, const TConfiguracoes& pCfg,
                                                           const TParametrosSistema* pParametros) {
    auto c = std::make_unique<TImpostosConfiguracoes>();
    c->SetChaveParceiroVendaAoConsumidor(pCfg.ChaveParceiroVendaConsumidor);
    c->TransporteMercadoriasICMS = pCfg.TransporteMercadoriasICMS;
    c->ForcaConsumidorFinal = pCfg.ForcaConsumidorFinal;
    c->PermiteRevendaSemIE = pCfg.PermiteRevendaSemIE;
    c->DestacaSTDadosAdicionais = pCfg.DestacaSTDadosAdicionais;
    c->MajorarBaseICMSProprioPart = pCfg.MajorarBaseICMSProprioPart;
    c->ZerarBaseICMSTransfProdTrib = pCfg.ZerarBaseICMSTransfProdTrib;
    c->SomarIPINoCalcCreditoICMS = pCfg.SomarIPINoCalcCreditoICMS;
    c->AliqTransfEstICMS = pCfg.AliqTransfEstICMS;
    c->PercIPITransfAtacadista = D(pCfg.PercIPITransfAtacadista);
    c->PercIPITransferencias = D(pCfg.PercIPITransferencias);
    c->PercPartilhaICMSDestino = D(pCfg.PercPartilhaICMSDestino);
    // This one follows the document, not the system settings: credit is on exactly when the
    // document is a return.
    c->CreditaICMSDevolucao = pDoc.Devolucao;
    // Both checks are switched off here whatever the system settings hold.
    c->ValidaCodEnquadramentoIPI = false;
    c->ValidaCEST = false;
    // The system parameters are optional; without them the three import fields keep the model's
    // defaults.
    if (pParametros) {
        c->AliqICMSImportacao = pParametros->AliqICMSImportacao;
        c->PercDiferimentoImportacao = pParametros->PercDiferimentoImportacao;
        c->TTD_NFImp = pParametros->TTD_NFImp;
    }
    return c;
}

// Gives null when the document has no participant, a case MontaDocumento allows for when it picks
// the destination UF.
std::unique_ptr<TImpostosParceiro> MontaParceiro(const TDocEmitido& pDoc, const TImpostosConfiguracoes& pCfg) {
    const TParceiro* origem = pDoc.Participante;
    if (!origem)
        return nullptr;
    auto p = std::make_unique<TImpostosParceiro>();
    p->Documento = origem->Documento;
    p->Simples = origem->RegimeTributario == TEnumRegimeTributario::rtSimplesNacional;
    p->Isento = origem->Isento;
    p->InscEstadual = origem->InscricaoEstadual;
    // The key is FilCli followed directly by CodCli, and must have the same form as the configured
    // consumer key for the comparison below to match.
    p->SetChaveParceiro(origem->FilCli + origem->CodCli);
    p->TipoDocumento = TEnum::TipoDocumentoFromStr(origem->TipoDocumento);
    const bool importacao =
        pDoc.NaturezaFiscal && pDoc.NaturezaFiscal->TipNat == TEnumTipoNatureza::TEnumTipoNatureza_Importacao;
    // On an import the person type comes from the document instead of the participant's record.
    p->TipoParceiro = importacao ? pDoc.TipoPessoa : origem->TipoPessoa;
    // The generic consumer partner gets a fixed profile in place of its registered data. This has
    // to come after the assignments above, or they would undo it; Documento is left as registered.
    if (p->ChaveParceiro() == pCfg.ChaveParceiroVendaAoConsumidor()) {
        p->Simples = true;
        p->Isento = true;
        p->InscEstadual = "ISENTO";
        p->TipoDocumento = TEnumTipoDocumento::TEnumTipoDocumento_RG;
        p->TipoParceiro = TEnumTipoParceiro::TEnumTipoParceiro_Fisica;
    }
    return p;
}

// A document without a nature gives null.
std::unique_ptr<TImpostosNatureza> MontaNatureza(const TNatureza* pOrigem) {
    if (!pOrigem)
        return nullptr;
    auto n = std::make_unique<TImpostosNatureza>();
    n->CalcTribut = pOrigem->Tribut;
    // The ICMS rule reads this together with CalcTribut: a nature that does not calculate tax
    // still keeps its ICMS when this text is not empty.
    n->SerieVinculada = pOrigem->SerVin;
    n->TipoNatureza = pOrigem->TipNat;
    n->NaturezaDentro = pOrigem->NatDen;
    n->NaturezaFora = pOrigem->NatFor;
    n->CSTProdutosNormais = pOrigem->CstNor;
    n->CSTProdutosST = pOrigem->Cst_St;
    // Makes the sale rules take the origin's tax situation and, for final consumers, pass over the
    // destination-rate rows.
    n->ConsumoLocal = pOrigem->ConLoc;
    n->ConsumoFinal = pOrigem->Consfi;
    return n;
}

std::unique_ptr<TImpostosDocumento> MontaDocumento(const TDocEmitido& pDoc, const TImpostosConfiguracoes& pCfg,
                                                   bool pEfetuaRateios) {
    auto d = std::make_unique<TImpostosDocumento>();
    d->EfetuaRateio = pEfetuaRateios;
    const TFrete* frete = pDoc.Frete;
    // Without apportionment the discount, other charges, freight and insurance totals keep the
    // model's defaults, and the items carry only the shares already stored on them.
    if (pEfetuaRateios) {
        d->DescAcres = D(pDoc.DescAcrescRateado);
        d->OutrasTaxas = D(pDoc.ValorOutrasTaxas);
        d->UsaPoliticaFrete = frete && frete->Politica;
        // Under a freight policy only the flag is passed on, not the freight and insurance
        // amounts.
        if (frete && !frete->Politica) {
            d->ValorFrete = D(frete->ValorFrete);
            d->ValorSeguro = D(frete->ValorSeguro);
        }
    }
    d->ValorDespesasAduaneiras = D(pDoc.ValorDespesasAduaneiras);
    d->ValorParcelas = D(pDoc.TotalDocumento());
    d->DolarSeguro = pDoc.DolarSeguro;
    d->DolarFrete = pDoc.DolarFrete;
    d->DolarFiscal = pDoc.DolarFiscal;
    d->DolarFornecedor = pDoc.DolarFornecedor;
    d->DespAduanTribBRL = pDoc.DespAduanTribBRL;
    d->OutDespAduanBRL = pDoc.OutDespAduanBRL;
    d->ValorFreteUSD = pDoc.ValorFreteUSD;
    d->ValorSeguroUSD = pDoc.ValorSeguroUSD;
    using enum TEnumModeloDocumento;
    // These three receipt models are marked as sales inside the state, whatever the addresses say.
    if (pDoc.Modelo == mdCupomFiscal || pDoc.Modelo == mdNFCe || pDoc.Modelo == mdCFeSAT)
        d->ForcaDentroEstado = true;

    d->Filial = Copia(pDoc.ImpostosFilial);
    // Filled for transfers only, so code that reads FilialDestino must accept null, as the
    // substitution rule does.
    if (pDoc.NaturezaFiscal &&
        pDoc.NaturezaFiscal->TipNat == TEnumTipoNatureza::TEnumTipoNatureza_SaidaViaTransferencia)
        d->FilialDestino = Copia(pDoc.ImpostosFilialDestino);
    d->Parceiro = MontaParceiro(pDoc, pCfg);
    d->Natureza = MontaNatureza(pDoc.NaturezaFiscal.get());
    d->UFOrigem = Copia(pDoc.ImpostosUFOrigem);
    const std::string ufEntrega = pDoc.EnderecoDeEntrega ? pDoc.EnderecoDeEntrega->SiglaUF : std::string();
    // The destination is another state only if the partner is known and is not the generic
    // consumer, and the delivery address names a UF different from the branch's. A branch in SP
    // delivering to RJ qualifies; an empty delivery UF counts as the same state.
    const bool outroEstado = d->Parceiro && d->Parceiro->ChaveParceiro() != pCfg.ChaveParceiroVendaAoConsumidor() &&
                             d->Filial && d->Filial->UFLoja != ufEntrega && !ufEntrega.empty();
    // For a sale in the same state the destination is a second copy of the origin's record, so the
    // two can be changed independently.
    d->SetUFDestino(Copia(outroEstado ? pDoc.ImpostosUFDestino : pDoc.ImpostosUFOrigem));
    return d;
}

// Filters the items before they are modelled. A zero quantity is accepted only in complementary
// and adjustment documents, which is why MontaItem has to guard its division.
bool EntraNoCalculo(const TDocEmitido& pDoc, const TDocEmitidoItem& pItem) {
    if (pItem.Situacao == TEnumSituacaoItem::tfCancelado)
        return false;
    const bool semQuantidade = pItem.Quantidade == Currency();
    if (semQuantidade && pDoc.FinalidadeNfe != TEnumFinalidadeNfe::fnComplementar &&
        pDoc.FinalidadeNfe != TEnumFinalidadeNfe::fnAjuste)
        return false;
    // Services and outsourced items never reach the engine.
    return pItem.TipoProduto == TEnumTipoProduto::tfMaterial;
}

std::unique_ptr<TImpostosProduto> MontaProduto(const TDocEmitidoItem& pItem, const TImpostosDocumento& pModelo) {
    auto p = std::make_unique<TImpostosProduto>();
    // An empty record replaces a missing one, here and for the destination, federal and nature
    // data, so the rules can dereference them without a null test.
    p->ImpIufOrigem = pItem.ImpostosUFOrigem ? Copia(pItem.ImpostosUFOrigem) : std::make_unique<TImpostosEstaduais>();
    // Compares the UFs already stored in the model, so MontaDocumento must have run first. If
    // either UF is missing, the product counts as staying in the same state and uses its origin
    // record twice.
    const bool outroEstado =
        pModelo.UFOrigem && pModelo.UFDestino() && pModelo.UFOrigem->SiglaUF() != pModelo.UFDestino()->SiglaUF();
    const auto& destino = outroEstado ? pItem.ImpostosUFDestino : pItem.ImpostosUFOrigem;
    p->ImpIufDestino = destino ? Copia(destino) : std::make_unique<TImpostosEstaduais>();
    p->ImpostosFederais =
        pItem.ImpostosFederais ? Copia(pItem.ImpostosFederais) : std::make_unique<TImpostosFederais>();
    p->ImpImportacao = std::make_unique<TImpostosImportacao>();
    p->ImpImportacao->AliqII = D(pItem.AliquotaII);
    p->NaturezaProduto = pItem.ImpostosNaturezaProduto ? Copia(pItem.ImpostosNaturezaProduto)
                                                       : std::make_unique<TImpostosNaturezaProduto>();
    p->OrigemProduto = pItem.OrigemProduto;
    p->CEST = pItem.CESTChave;
    if (const TProdutoServico* prod = pItem.Produto.get()) {
        // The product's last purchase is kept per unit; the model wants the item's quantity.
        const double q =
            pItem.QuantidadeTributada != Currency() ? Abs(pItem.QuantidadeTributada) : Abs(pItem.Quantidade);
        // Rounds after multiplying, so no cents are lost per unit: 0.333 for 3 units gives 1.00,
        // where rounding first would give 0.99.
        auto total = [q](Currency pUnitario) { return ArredondaValor(D(pUnitario) * q, 2); };
        p->ProducaoPropria = prod->IipTpr == "P";
        // Stays a unit price, unlike the totals below.
        p->PrecoCompra = D(prod->PrecoCompra);
        p->BaseSTUltimaCompra = total(prod->BaseSTUltimaCompra);
        p->ValorSTUltimaCompra = total(prod->ValorSTUltimaCompra);
        p->BaseIpiUltimaCompra = total(prod->BaseIpiUltimaCompra);
        p->ValorIpiUltimaCompra = total(prod->ValorIpiUltimaCompra);
        p->ValorFreteUltimaCompra = total(prod->ValorFreteUltimaCompra);
        p->ValorICMSUltimaCompra = total(prod->ValorICMSUltimaCompra);
        // A percentage, so it is rounded but not multiplied by the quantity.
        p->AliqICMSUltimaCompra = ArredondaValor(D(prod->AliqICMSUltimaCompra), 2);
    }
    return p;
}

void MontaItem(const TDocEmitido& pDoc, const TDocEmitidoItem& pItem, TImpostosDocumento& pModelo) {
    auto i = std::make_unique<TImpostosItemDocumento>();
    i->ChaveItem = IntToStr(pItem.NumeroItem);
    i->SetQuantidadeVendida(Abs(pItem.Quantidade));
    i->ValorAcrescimoAdicao = pItem.Acrescimo;
    // An import works from its dollar values instead.
    const bool importacao =
        pDoc.NaturezaFiscal && pDoc.NaturezaFiscal->TipNat == TEnumTipoNatureza::TEnumTipoNatureza_Importacao;
    // For an import these prices, freight shares and discounts keep the model's defaults.
    if (!importacao) {
        const Currency comIPI = Currency(pItem.ValorTotalSemIPI) + Currency(pItem.ValorIPI);
        i->PrecoUnitario = std::fabs(pItem.ValorUnitario);
        // The unit price includes IPI: 100 plus 10 of IPI over 4 units gives 27.5. With a zero
        // quantity the whole total stands as the unit price, which avoids dividing by zero.
        double unitario = Abs(comIPI);
        if (pItem.Quantidade != Currency())
            unitario /= Abs(pItem.Quantidade);
        i->SetPrecoUnitarioSemVariacoes(unitario);
        i->PrecoVendaDest = Abs(pItem.ValorFilialDestino);
        // Undoes the item's own discount and surcharge: a total of 100 with discount 5, surcharge
        // 2 and IPI 10 gives 113. The sum is made with signs and made positive at the end.
        i->SetPrecoVenda(Abs(Currency(pItem.ValorTotalSemIPI) + Currency(pItem.Desconto) - Currency(pItem.Acrescimo) +
                             Currency(pItem.ValorIPI)));
        i->ValorFreteRateado = Abs(pItem.ValorFrete);
        i->ValorSeguroRateado = Abs(pItem.ValorSeguro);
        // One signed figure: a surcharge share of 3 and a discount share of 5 give -2. The
        // discount is subtracted whichever sign it was stored with.
        i->DescAcrescRateado = D(pItem.DocAcrescimoRateado) - Abs(pItem.DocDescontoRateado);
        i->Promocao = pItem.Promocao && pItem.Promocao->Chave == "T";
    }
    i->CustoAquisicao = Abs(pItem.ValorCustoProduto);
    i->ValorCustoMarkup = Abs(pItem.ValorCustoMarkup);
    // Commission is cleared, so it plays no part in this calculation.
    i->comissao.SetComissaoSobre(0);
    i->comissao.SetFormulaComissao(0);
    i->comissao.PerComissaoEntrada = 0;
    i->comissao.PerComissaoVendedor = 0;
    i->comissao.PerComissaoProduto = 0;
    i->comissao.PerComissaoParcelas = 0;
    i->MotivoDesoneracao = pItem.MotivoDesoneracao;
    i->CSTItemOriginal = pItem.CST_ICMS;
    i->VlrUnitarioUSD = D(pItem.VlrUnitarioUSD);
    i->PesoLiquido = pItem.PesoLiquido;
    i->ValorAntiDumping = pItem.ValorAntiDumping;
    i->ProdutoServico = MontaProduto(pItem, pModelo);
    // Ownership passes to the model's list; i is empty afterwards.
    pModelo.ItemDocumentoList.Add(std::move(i));
}

} // namespace

// Builds configuration, header and items in that order, runs the engine and hands the whole result
// to the caller, who owns it. The document and configuration pointers must not be null, but the
// system parameters may be. Failure is reported by exception, not by a null result.
std::unique_ptr<TImpostos> TDocEmitidoHelper::CalculaImpostos(TDocEmitido* pDocEmitido, TConfiguracoes* pConfiguracoes,
                                                              TParametrosSistema* pParametrosSistema,
                                                              bool pEfetuaRateios) {
    const TDocEmitido& doc = *pDocEmitido;
    auto impostos = std::make_unique<TImpostos>();
    impostos->Configuracoes = MontaConfiguracoes(doc, *pConfiguracoes, pParametrosSistema);
    auto modelo = MontaDocumento(doc, *impostos->Configuracoes, pEfetuaRateios);
    // Runs before any item is added, so it judges the header data alone.
    if (!modelo->Valida())
        throw Exception("Houve inconsistência no cálculo de impostos [oDoc.Valida].");
    // A document without an item list goes to the engine with no items.
    if (const TListaDocEmitidoItem* itens = doc.Itens())
        for (const auto& item : *itens)
            if (EntraNoCalculo(doc, *item))
                MontaItem(doc, *item, *modelo);
    // The model must be handed over before the calculation starts; modelo is empty from here on.
    impostos->Documento = std::move(modelo);
    try {
        impostos->CalculaImpostos();
    } catch (const std::exception& e) {
        // Callers see one exception type with the cause kept as text; the original type is not
        // preserved.
        throw Exception(std::string("Erro ao calcular impostos: ") + e.what());
    }
    return impostos;
}
