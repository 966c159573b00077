// The item step of the issued-document loader.

#include "fiscal/intake/KVUDocEmitidoLoadXMLDAO.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

namespace {

// Decimal places kept in both unit values. A base of 10.00 over a quantity of 3 is rounded to
// 3.3333333333, so multiplying back gives 9.9999999999, far less than a cent from the base.
constexpr int cCasasValorUnitario = 10;

// The Currency values of the item step all go through this one conversion, so amounts, rates and
// quantities are read in the same text format.
Currency Curr(const std::string& pTexto) {
    return TextoPontoParaCurr(pTexto);
}

// Changes the caller's total in place: a total of 10.00 and a value of 2.50 leave 12.50. The sum
// goes back through TValor2 on each call, so whatever that type does to a value is done item by
// item and not once at the end.
void Soma(TValor2& pTotal, Currency pValor) {
    pTotal = pTotal.Valor() + pValor;
}

} // namespace

// Builds one item and hands it over unattached: d is given to the item and updated by the steps,
// but the item is not added to it here. pPosicao counts from zero while the item's own number
// counts from one, so position 0 becomes item "1". An exception in any step frees the item, and as
// the totals are added last, a failed item leaves none of its values in them.
std::unique_ptr<TDocEmitidoItem> TDocEmitidoLoadXMLDAO::LeItem(TDocEmitido& d, IXMLDocEmitidoItemType* x,
                                                               int pPosicao) {
    // 1
    std::unique_ptr<TDocEmitidoItem> item = CriaDocEmitidoItem(std::to_string(pPosicao + 1), &d);
    TDocEmitidoItem& i = *item;
    // This number comes from the document and is kept apart from the positional one given at
    // creation, so the two may differ.
    i.NumeroItemFiscal = StrParaInt(x->ItemFiscal()); // 2
    // 3
    i.Produto = std::make_unique<TProdutoServico>(Variant(x->ProdutoChave()));
    // The product belongs to the item; p is only a shorter way to reach it.
    TProdutoServico& p = *i.Produto;
    p.CodigoFiscal = x->CodigoFiscal();
    p.SetCodEan(x->EAN());
    p.SetCodEanTrib(x->EANTributado());
    p.NomPro = x->ProdutoNome();
    p.SetCodNcm(x->NCM());
    p.CodigoExcessaoIPI = StrParaInt(x->CodigoExcecaoIPI());
    p.CodSrv = x->CodigoServico();
    p.RefBas = x->ReferenciaBasica();
    p.Divisao = x->Divisao();
    p.SubDivisao = x->SubDivisao();
    p.NomeDivisao = x->NomeDivisao();
    p.NomeSubDivisao = x->NomeSubDivisao();
    // 4
    i.OrigemProduto = TEnum::OrigemProdutoFromInt(StrParaInt(x->OrigemProduto()));
    i.TipoProduto = static_cast<TEnumTipoProduto>(StrParaInt(x->TipoProduto()));
    i.ReferenciaVenda = x->ReferenciaVenda();
    i.CodigoExterno = x->CodigoExterno();
    // The same EAN was already given to the product; the item keeps its own as well.
    i.SetEAN(x->EAN());
    // Must run before LeEstoqueItem, which takes the pending quantity from the taxed quantity
    // stored here.
    LeValoresItem(d, i, x, pPosicao); // 5
    // 6
    i.Promocao = std::make_unique<TPromocao>(x->PromocaoChave());
    i.CESTChave = x->CEST();
    i.Observacao = x->Observacao();
    i.FormadorPreco = TEnum::FormadorPrecoFromStr(x->FormadorPreco());
    i.Estoque = std::make_unique<TEstoque>(x->EstoqueChave());
    i.EntregaFutura = TEnum::EntregaFuturaFromStr(x->EntregaFutura());
    i.Vendedor = std::make_unique<TUsuario>(x->VendedorChave());
    i.MotivoPrecoChave = StrParaInt(x->MotivoPrecoChave());
    i.ConcorrenteChave = StrParaInt(x->ConcorrenteChave());
    LeEstoqueItem(d, i, x); // 7
    // 8
    const std::string lote = x->LoteChave();
    // The key carries the branch in its first three characters and the sequence in the rest:
    // "0010000123" gives "001" and "0000123". Copy counts from 1 and stops at the end of the text,
    // so passing the full length simply means "up to the end". Without a key this step creates no
    // lot.
    if (!lote.empty()) {
        i.Lote = std::make_unique<TLote>(lote);
        i.Lote->SetFilial(Copy(lote, 1, 3));
        i.Lote->SetSequen(Copy(lote, 4, Length(lote)));
    }
    // 9
    i.Situacao = x->Situacao() == "C" ? TEnumSituacaoItem::tfCancelado : TEnumSituacaoItem::tfNormal;
    // 10
    i.FilReserva = x->FilReservaChave();
    i.TipoEntrega = TEnum::TipoEntregaFromStr(x->TipoEntrega());
    i.Localizacao = x->Localizacao();
    LeOrigemItem(d, i, x); // 11
    // 12
    i.DevolucaoVinculada = StrParaBool(x->DevolveVinculo());
    i.Sugerido = StrParaBool(x->ProdutoSugerido());
    i.ValorComissaoProSug = Curr(x->ValorComissaoSugeridos());
    // Set for every item; no field of the element is consulted.
    i.ItemKitImpresso = true;
    // 13
    const std::string cfop = x->NaturezaFiscal();
    // Only an empty code gets the default; any other text is kept as it was written.
    i.Cfop = cfop.empty() ? "5102" : cfop;
    LeImpostosItem(i, x); // 14
    // Has to follow LeImpostosItem, since it adds up the tax fields filled there.
    SomaTotaisItem(d, i); // 15
    return item;          // 16: appended by the caller
}

// 5
void TDocEmitidoLoadXMLDAO::LeValoresItem(TDocEmitido& d, TDocEmitidoItem& i, IXMLDocEmitidoItemType* x, int pPosicao) {
    // Both quantities are converted before anything is stored, because they are the divisors
    // below. The error message names the item by its position counted from one, not by its fiscal
    // number.
    const Currency quantidade = Curr(x->Quantidade());
    const Currency quantidadeTributada = Curr(x->QuantidadeTributada());
    // The unit values are quotients of the quantities: an item without them is refused before any division.
    if (quantidade == Currency() || quantidadeTributada == Currency())
        throw Exception("Item " + std::to_string(pPosicao + 1) + " do documento " + FXmlDocEmitido->Numero() +
                        " sem quantidade.");
    const Currency total = Curr(x->ValorTotal());
    // The document's total includes IPI. A total of 110.00 with 10.00 of IPI gives a net 100.00,
    // and for a quantity of 4 an original value of 25.00.
    const Currency liquido = total - Curr(x->ValorIPI());
    i.ValorOriginal = liquido / quantidade;
    // These two models take their unit values from the full total, the others from the net one.
    // With the numbers above the unit value is 27.50 here and 25.00 elsewhere.
    const bool peloTotal = d.Modelo == TEnumModeloDocumento::mdNFCe || d.Modelo == TEnumModeloDocumento::mdCFeSAT;
    const double base = (peloTotal ? total : liquido).ToDouble();
    i.ValorUnitario = ArredondaValor(base / quantidade.ToDouble(), cCasasValorUnitario);
    // The same base spread over the taxed quantity, which may be in another unit: a base of 100.00
    // sold as 2 boxes and taxed as 24 pieces gives 50 per box and 4.1666666667 per piece.
    i.ValorUnitarioTributado = ArredondaValor(base / quantidadeTributada.ToDouble(), cCasasValorUnitario);
    i.Quantidade = quantidade;
    i.QuantidadeTributada = quantidadeTributada;
    i.Unidade = std::make_unique<TMedida>(x->Unidade());
    i.UnidadeTributada = std::make_unique<TMedida>(x->UnidadeTributada());
    // Stays net of IPI for every model, including the two whose unit values contain it.
    i.ValorTotalSemIPI = liquido;
}

// 7
void TDocEmitidoLoadXMLDAO::LeEstoqueItem(TDocEmitido& d, TDocEmitidoItem& i, IXMLDocEmitidoItemType* x) {
    // Cancellation is tested first and wins over everything else: neither the kind of transaction
    // nor the element's own stock code is looked at. The document's status must already be set in
    // d when its items are read.
    if (x->Situacao() == "C" || d.Situacao == TEnumSituacaoDocEmitido::tfCancelada) {
        i.LancaEstoque = TEnumLancaEstoque::leNao;
        i.QuantidadePendente = Currency();
        return;
    }
    // A receipt always reserves, whatever the element says; for other transactions the element
    // decides.
    if (FTransacao->Tipo == TEnumTipoTransacao::ttRecibo) {
        i.LancaEstoque = TEnumLancaEstoque::leReserva;
        i.QuantidadePendente = i.QuantidadeTributada;
    } else {
        i.LancaEstoque = TEnum::LancaEstoqueFromStr(x->LancaEstoque());
    }
    // Reached by both branches, so a reservation asked for by the element is treated like that of
    // a receipt: the link is open and the whole taxed quantity is pending. An item taxed for 24
    // starts with 24 pending.
    if (i.LancaEstoque == TEnumLancaEstoque::leReserva) {
        i.Vinculo = TEnumVinculoItem::viAberto;
        // Only ever raised here, so one reserved item is enough to mark the document, wherever it
        // stands among the items.
        d.Vinculada = true;
        i.QuantidadePendente = i.QuantidadeTributada;
    }
}

// 11
void TDocEmitidoLoadXMLDAO::LeOrigemItem(TDocEmitido& d, TDocEmitidoItem& i, IXMLDocEmitidoItemType* x) {
    // The key is read by position: one digit for the kind, three characters for the branch, the
    // rest for the number. In "10010000123" these are 1, "001" and "0000123". A blank key, or a
    // cancelled document, leaves the item without an origin.
    const std::string origem = x->OrigemChave();
    if (Trim(origem).empty() || d.Situacao == TEnumSituacaoDocEmitido::tfCancelada)
        return;
    const TEnumOrigemTipo tipo = TEnum::OrigemTipoFromInt(StrParaInt(Copy(origem, 1, 1)));
    // Shared by the order kinds, which differ only in the type they record. It captures locals by
    // reference and so must not outlive this call.
    auto vincula = [&](TEnumTipoPedido pTipoPedido) {
        // A link object the item already has is refilled, not replaced.
        if (!i.OrcamentoItemVinculado)
            i.OrcamentoItemVinculado = std::make_unique<TOrcamentoItemVinculado>();
        i.OrcamentoItemVinculado->FilialPedido = Copy(origem, 2, 3);
        i.OrcamentoItemVinculado->TipoPedido = pTipoPedido;
        i.OrcamentoItemVinculado->SetNumeroPedido(Copy(origem, 5, Length(origem)));
        i.OrcamentoItemVinculado->Item = StrParaInt(x->OrigemItem());
    };
    switch (tipo) {
    case TEnumOrigemTipo::TEnumOrigemTipoOS:
        vincula(TEnumTipoPedido::tpDAVOS);
        break;
    case TEnumOrigemTipo::TEnumOrigemTipoDAV:
    case TEnumOrigemTipo::TEnumOrigemTipoPreVenda:
        // A pre-sale is a DAV to the order tables.
        vincula(TEnumTipoPedido::tpDAV);
        break;
    case TEnumOrigemTipo::TEnumOrigemTipoVenda: {
        // Only a reference to the earlier sale: this step gives it the key, branch and sequence
        // and fills nothing else.
        auto venda = std::make_unique<TDocEmitido>(Variant(origem));
        venda->Filial = Copy(origem, 2, 3);
        // The trip through an integer drops the leading zeros, then blanks fill the text to ten
        // characters: "0000123" becomes 123 and then seven blanks followed by "123".
        venda->Sequen = PreencheEsquerda(std::to_string(StrParaInt64(Copy(origem, 5, Length(origem)))), U' ', 10);
        i.Origem = std::move(venda);
        i.OrigemItem = StrParaInt(x->OrigemItem());
        break;
    }
    // Any other kind leaves the item without a link and raises no error.
    default:
        break;
    }
}

// 14
void TDocEmitidoLoadXMLDAO::LeImpostosItem(TDocEmitidoItem& i, IXMLDocEmitidoItemType* x) {
    // Taxes are taken as the document states them; nothing is recalculated from base and rate.
    // Several fields have a different name in the element, so compare both sides of an assignment
    // before changing one.
    i.DocAcrescimoRateado = Curr(x->DocAcrescimoRateado());
    i.DocDescontoRateado = Curr(x->DocDescontoRateado());
    i.Acrescimo = Curr(x->Acrescimo());
    i.Desconto = Curr(x->Desconto());
    i.ValorCustoMarkup = Curr(x->ValorCustoMarkup());
    i.PercentualLucro = Curr(x->PercentualLucro());
    i.ValorLucro = Curr(x->ValorLucro());
    i.ValorComissao = Curr(x->ValorComissao());
    i.SubsidioDeFrete = Curr(x->SubsidioDeFrete());
    i.ValorFrete = Curr(x->ValorFrete());
    i.ValorSeguro = Curr(x->ValorSeguro());
    i.AliquotaIPI = Curr(x->AliquotaIPI());
    i.BaseIPI = Curr(x->BaseIPI());
    i.ValorIPI = Curr(x->ValorIPI());
    i.AliquotaReducao = Curr(x->AliquotaReducao());
    i.BaseICMS = Curr(x->BaseICMS());
    i.AliquotaICMS = Curr(x->AliquotaICMS());
    i.ValorICMS = Curr(x->ValorICMS());
    i.ValorICMSDesonerado = Curr(x->ValorICMSDesonerado());
    i.ValorICMSDiferido = Curr(x->ValorICMSDiferido());
    i.ValorICMSSemDiferimento = Curr(x->ValorICMSSemDiferimento());
    i.MVA = Curr(x->MVA());
    i.BaseST = Curr(x->BaseST());
    i.ValorST = Curr(x->ValorST());
    i.AliquotaReducaoBaseST = Curr(x->AliquotaReducaoBaseST());
    i.AliquotaICMS_UFDestino = Curr(x->AliquotaICMS_UFDestino());
    i.BaseICMSDestino = Curr(x->BaseICMSDestino());
    i.AliquotaPartilhaICMSDest = Curr(x->AliquotaPartilhaICMSDest());
    i.AliquotaPartilhaICMSInter = Curr(x->AliquotaPartilhaICMSInter());
    i.PercentualPartilhaICMSDest = Curr(x->PercentualPartilhaICMSDest());
    i.ValorICMSDest = Curr(x->ValorICMSDest());
    i.ValorICMSOri = Curr(x->ValorICMSOri());
    i.PercentualFundoPobrezaDest = Curr(x->PercentualFundoPobrezaDest());
    i.ValorICMSFundoPobrezaDest = Curr(x->ValorICMSFundoPobrezaDest());
    i.BaseFCP = Curr(x->BaseFCP());
    i.PercentualFCP = Curr(x->PercentualFCP());
    i.ValorFCP = Curr(x->ValorFCP());
    i.BaseFcpST = Curr(x->BaseFcpST());
    i.ValorFcpST = Curr(x->ValorFcpST());
    i.BasePIS = Curr(x->BasePIS());
    i.AliquotaPIS = Curr(x->AliquotaPIS());
    i.ValorPIS = Curr(x->ValorPIS());
    i.BaseCOFINS = Curr(x->BaseCOFINS());
    i.AliquotaCOFINS = Curr(x->AliquotaCOFINS());
    i.ValorCOFINS = Curr(x->ValorCOFINS());
    i.BaseISS = Curr(x->BaseISS());
    i.AliquotaISS = Curr(x->AliquotaISS());
    i.ValorISS = Curr(x->ValorISS());
    i.BaseRetencao = Curr(x->BaseRetencao());
    i.AliquotaPISRetido = Curr(x->AliquotaPISRetido());
    i.AliquotaCOFINSRetido = Curr(x->AliquotaCOFINSRetido());
    i.AliquotaCSLLRetido = Curr(x->AliquotaCSLLRetido());
    i.ValorPISRetido = Curr(x->ValorPISRetido());
    i.ValorCOFINSRetido = Curr(x->ValorCOFINSRetido());
    i.ValorCSLLRetido = Curr(x->ValorCSLLRetido());
    i.AliquotaCreditoSimples = Curr(x->AliquotaCreditoSimples());
    i.ValorCreditoSimples = Curr(x->ValorCreditoSimples());
    i.AliquotaIRRF = Curr(x->AliquotaIRRF());
    i.ValorIRRF = Curr(x->ValorIRRF());
    i.ValorContribuicaoSocial = Curr(x->ValorContribuicaoSocial());
    i.ValorCustoProduto = Curr(x->CustoAquisicao());
    i.ValorDespesasOper = Curr(x->DespesaOperacional());
    i.ValorDespesasOperFixas = Curr(x->DespesaOperacionalFixa());
    i.OutrasTaxas = Curr(x->ValorOutrasTaxas());
    i.CST_IPI = x->CST_IPI();
    // Trimmed first, so that surrounding blanks do not count towards the width: " 1 " becomes
    // "001" and a blank code "000".
    i.CodEnqIPI = PreencheEsquerda(Trim(x->EnquadramentoIPI()), U'0', 3);
    i.AliquotaIPICalc = Curr(x->AliquotaIPICalculado());
    i.BaseIPICalc = Curr(x->BaseIPICalculado());
    i.ValorIPICalc = Curr(x->ValorIPICalculado());
    i.ModalidadeBC = TEnum::ModalidadeBCFromInt(StrParaInt(x->ModalidadeBC()));
    i.TipoTributacao = TEnum::TipoTributacaoFromStr(x->TipoICMS());
    i.CST_ICMS = x->CST_ICMS();
    i.AliquotaReducaoICMSEfetivo = Curr(x->ReducaoIcmsEfetivo());
    i.BaseICMSEfetivo = Curr(x->BaseIcmsEfetivo());
    i.AliquotaICMSEfetivo = Curr(x->AliquotaIcmsEfetivo());
    i.ValorICMSEfetivo = Curr(x->ValorIcmsEfetivo());
    i.CodigoBeneficioFiscal = x->CodigoBeneficioFiscal();
    i.MotivoDesoneracao = TEnum::MotivoDesoneracaoFromInt(StrParaInt(x->MotivoDesoneracao()));
    i.PercentualDiferimento = Curr(x->AliquotaICMSDiferimento());
    i.ModalidadeBCST = TEnum::ModalidadeBCSTFromInt(StrParaInt(x->ModalidadeBCST()));
    i.BaseStCompra = Curr(x->BaseSTCompra());
    i.ValorStCompra = Curr(x->ValorSTCompra());
    i.ValorICMSCompra = Curr(x->ValorICMSUltimaCompra());
    i.CalculoST = TEnum::CalcSubFromStr(x->CalculoST());
    i.RepasseSTInterestadual = StrParaBool(x->RepasseSTInterestadual());
    i.ValorSTVinculoFuturo = Curr(x->ValorFuturoST());
    i.PercentualFcpST = Curr(x->PercentualFCPST());
    i.BaseFcpRetida = Curr(x->BaseFCPRetida());
    i.PercentualFcpRetido = Curr(x->PercentualFCPRetido());
    i.ValorFcpRetido = Curr(x->ValorFCPRetido());
    i.PercetualConsumidorST = Curr(x->AliquotaConsumidorST());
    i.CST_PIS = x->CST_PIS();
    i.AliquotaPISPorValor = Curr(x->ValorPISdoProduto());
    i.CST_COFINS = x->CST_COFINS();
    i.AliquotaCOFINSPorValor = Curr(x->ValorCOFINSdoProduto());
    i.ExigibilidadeISSQN = TEnum::ExigibilidadeISSFromStr(x->ExigibilidadeISSQN());
    i.QuantidadeMPB = Curr(x->QtdIsentoPISeCOFINS());
    i.ImpostosFederaisIBPT = Curr(x->ImpostosFederais());
    i.ImpostosEstaduaisIBPT = Curr(x->ImpostosEstaduais());
    i.ImpostosMunicipaisIBPT = Curr(x->ImpostosMunicipais());
    // The total is not read from the document but summed from the three parts as the item holds
    // them, so it agrees with them: 1.10, 0.50 and 0.20 give 1.80.
    i.ImpostosTotaisIBPT =
        i.ImpostosFederaisIBPT.Valor() + i.ImpostosEstaduaisIBPT.Valor() + i.ImpostosMunicipaisIBPT.Valor();
}

// 15: the item's values as stored.
void TDocEmitidoLoadXMLDAO::SomaTotaisItem(TDocEmitido& d, const TDocEmitidoItem& i) {
    // Adds to what d already holds, so it must run exactly once for each item, on totals that
    // started from zero.
    Soma(d.BaseICMS, i.BaseICMS);
    Soma(d.ValorICMS, i.ValorICMS);
    d.BaseStCompra = d.BaseStCompra + i.BaseStCompra;
    d.ValorStCompra = d.ValorStCompra + i.ValorStCompra;
    Soma(d.BaseST, i.BaseST);
    Soma(d.ValorST, i.ValorST);
    Soma(d.BaseISS, i.BaseISS);
    Soma(d.ValorISS, i.ValorISS);
    // The document's field is spelled ValorIRR, the item's ValorIRRF.
    Soma(d.ValorIRR, i.ValorIRRF);
}
