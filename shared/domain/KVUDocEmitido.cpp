/*
 * Derives an issued document's totals from its lines, composes the approximate-tax note and
 * validates lines. Most totals go through Soma, which takes a line filter and a value getter, and
 * are worked out on each call. SomaTotaisDocEmitido instead writes its sums into the document's
 * own fields, so it must run again after lines change. The Assume methods keep an owning pointer
 * beside each public plain pointer.
 */
#include "shared/domain/KVUDocEmitido.h"

#include "platform/rtl/CurrencyAbs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

namespace {

// The header row of a kit carries no values of its own.
bool Vivo(const TDocEmitidoItem& i) {
    return i.Situacao == TEnumSituacaoItem::tfNormal && i.SitKit != TEnumSitKit::skHeader;
}
// Not the opposite of Servico: a line of some other product type matches neither filter.
bool Material(const TDocEmitidoItem& i) {
    return i.TipoProduto == TEnumTipoProduto::tfMaterial;
}
bool Servico(const TDocEmitidoItem& i) {
    return i.TipoProduto == TEnumTipoProduto::tfServico;
}
// Takes cancelled lines and kit headers too, unlike Vivo.
bool Todos(const TDocEmitidoItem&) {
    return true;
}
bool VivoMaterial(const TDocEmitidoItem& i) {
    return Vivo(i) && Material(i);
}

const std::string CRLF = "\r\n";

// Through the rounding writer.
void Acumula(TValor2& pTotal, Currency pValor) {
    // The sum is assigned back after every line, so rounding happens at each step and not once at
    // the end.
    pTotal = pTotal.Valor() + pValor;
}

} // namespace

// The issuer and an empty item list exist from the start; the list becomes null only if SetItens
// is given null.
TDocEmitido::TDocEmitido(const Variant& pChave)
    : TKorvelObject(VarToStr(pChave)), Emitente(std::make_unique<TParceiro>()),
      FItens(std::make_unique<TListaDocEmitidoItem>()) {}

TDocEmitido::~TDocEmitido() = default;

// Overridable: a fiscal coupon copies its own counter into Documento before returning it, which is
// why the method is not const.
int TDocEmitido::GetDocumento() {
    return Documento;
}

std::string TDocEmitido::GetSituacaoDocStr() const {
    switch (Situacao) {
    case TEnumSituacaoDocEmitido::tfCancelada:
        return "C";
    case TEnumSituacaoDocEmitido::tfAberta:
        return "A";
    case TEnumSituacaoDocEmitido::tfQuitada:
        return "Q";
    }
    // Reached by a situation that has no letter above.
    return std::string();
}

int TDocEmitido::GetComissaoSobreInt() const {
    return TEnum::ComisaoSobreToInt(ComissaoSobre);
}

// Pattern of all the Assume methods: the move destroys the object owned before, so the plain
// pointer is set again at once. Code that kept the old pointer must drop it before the call, and
// passing null clears both.
void TDocEmitido::AssumeParticipante(std::unique_ptr<TParceiro> Value) {
    FParticipanteProprio = std::move(Value);
    Participante = FParticipanteProprio.get();
}

void TDocEmitido::AssumeUsuario(std::unique_ptr<TUsuario> Value) {
    FUsuarioProprio = std::move(Value);
    Usuario = FUsuarioProprio.get();
}

void TDocEmitido::AssumeDestinatario(std::unique_ptr<TDestinatario> Value) {
    FDestinatarioProprio = std::move(Value);
    Destinatario = FDestinatarioProprio.get();
}

void TDocEmitido::AssumeEnderecoDeFaturamento(std::unique_ptr<TEndereco> Value) {
    FEnderecoDeFaturamentoProprio = std::move(Value);
    EnderecoDeFaturamento = FEnderecoDeFaturamentoProprio.get();
}

void TDocEmitido::AssumeEnderecoDeCobranca(std::unique_ptr<TEndereco> Value) {
    FEnderecoDeCobrancaProprio = std::move(Value);
    EnderecoDeCobranca = FEnderecoDeCobrancaProprio.get();
}

void TDocEmitido::AssumeEnderecoDeEntrega(std::unique_ptr<TEndereco> Value) {
    FEnderecoDeEntregaProprio = std::move(Value);
    EnderecoDeEntrega = FEnderecoDeEntregaProprio.get();
}

void TDocEmitido::AssumeFrete(std::unique_ptr<TFrete> Value) {
    FFreteProprio = std::move(Value);
    Frete = FFreteProprio.get();
}

void TDocEmitido::AssumeTabelaDePrecos(std::unique_ptr<TTabelaDePrecos> Value) {
    FTabelaDePrecosPropria = std::move(Value);
    TabelaDePrecos = FTabelaDePrecosPropria.get();
}

void TDocEmitido::AssumeVendedor(std::unique_ptr<TUsuario> Value) {
    FVendedorProprio = std::move(Value);
    Vendedor = FVendedorProprio.get();
}

void TDocEmitido::AssumeIndicador(std::unique_ptr<TParceiro> Value) {
    FIndicadorProprio = std::move(Value);
    Indicador = FIndicadorProprio.get();
}

void TDocEmitido::AssumeUnidadeDeNegocios(std::unique_ptr<TUnidadeDeNegocio> Value) {
    FUnidadeDeNegociosPropria = std::move(Value);
    UnidadeDeNegocios = FUnidadeDeNegociosPropria.get();
}

// Clears the plain pointer before freeing the owned object, so it never points at a destroyed
// partner. A partner owned elsewhere is only detached.
void TDocEmitido::LiberaParceiro() {
    Participante = nullptr;
    FParticipanteProprio.reset();
}

void TDocEmitido::LiberaUsuario() {
    Usuario = nullptr;
    FUsuarioProprio.reset();
}

// Hands the previous list back to the caller; ignoring the result destroys that list.
std::unique_ptr<TListaDocEmitidoItem> TDocEmitido::SetItens(std::unique_ptr<TListaDocEmitidoItem> Value) {
    std::swap(FItens, Value);
    return Value;
}

// Base of the computed totals: a missing list gives zero and null entries are skipped. The filter
// alone decides whether cancelled lines or kit headers count.
template <class Filtro, class Valor> Currency TDocEmitido::Soma(Filtro filtro, Valor valor) const {
    Currency soma;
    if (FItens)
        for (const auto& item : *FItens)
            if (item && filtro(*item))
                soma += valor(*item);
    return soma;
}

// Complementary and adjustment notes may have lines that add up to zero while the document still
// has a value. When the sum is zero and both the nature and the purpose say so, callers use the
// stored total instead.
bool TDocEmitido::ExcecaoComplementar(Currency pSoma) const {
    return pSoma == Currency() && NaturezaFiscal &&
           NaturezaFiscal->TipNat == TEnumTipoNatureza::TEnumTipoNatureza_ComplementarAjuste &&
           (FinalidadeNfe == TEnumFinalidadeNfe::fnComplementar || FinalidadeNfe == TEnumFinalidadeNfe::fnAjuste);
}

// The stored sign is ignored: 100 and -100 both give -100 on a return and 100 otherwise.
Currency TDocEmitido::ComSinalFixo(Currency pValor) const {
    return Devolucao ? -Abs(pValor) : Abs(pValor);
}

// The order of the tests matters: cancelled gives zero before anything else, then a fixed sign
// uses the stored total, then a document without lines does the same. Only after these are the
// live lines summed.
Currency TDocEmitido::TotalDocumento() const {
    if (Situacao == TEnumSituacaoDocEmitido::tfCancelada)
        return Currency();
    if (SinalFixo())
        return ComSinalFixo(FTotalDocumento);
    if (!FItens || FItens->Count() == 0)
        return FTotalDocumento;
    Currency soma = Soma(Vivo, [](const TDocEmitidoItem& i) { return i.ValorLiquidoRateado(); });
    return ExcecaoComplementar(soma) ? Currency(FTotalDocumento) : soma;
}

Currency TDocEmitido::TotalItens() const {
    if (SinalFixo())
        return ComSinalFixo(FTotalItens);
    if (!FItens || FItens->Count() == 0)
        return FTotalItens;
    // Abs is taken of the IPI sum as a whole but of each line in TotalItensSemIPI: IPI of 5 and -3
    // counts as 2, while line values of 5 and -3 count as 8. IPI comes from live material lines
    // only, the rest from all live lines.
    Currency soma = ArredondaValor(Abs(ValorIPI()) + TotalItensSemIPI(), 2);
    return ExcecaoComplementar(soma) ? Currency(FTotalItens) : soma;
}

Currency TDocEmitido::TotalItensSemIPI() const {
    if (Situacao == TEnumSituacaoDocEmitido::tfCancelada)
        return Currency();
    return Soma(Vivo, [](const TDocEmitidoItem& i) { return Abs(i.ValorTotalSemIPI); });
}

Currency TDocEmitido::TotalProdutoSemIPI() const {
    if (Situacao == TEnumSituacaoDocEmitido::tfCancelada)
        return Currency();
    return Soma(VivoMaterial, [](const TDocEmitidoItem& i) { return Abs(i.ValorTotalSemIPI); });
}

Currency TDocEmitido::TotalProduto() const {
    // Unlike TotalItens, this has no fallback to a stored total and no fixed sign.
    return ArredondaValor(Abs(ValorIPI()) + TotalProdutoSemIPI(), 2);
}

Currency TDocEmitido::ValorIPI() const {
    if (Situacao == TEnumSituacaoDocEmitido::tfCancelada)
        return Currency();
    return Soma(VivoMaterial, [](const TDocEmitidoItem& i) { return Currency(i.ValorIPI); });
}

Currency TDocEmitido::ValorServico() const {
    // Counts whatever is not material, so product types other than service are included. Values
    // keep their sign and the line's situation is not looked at.
    return Soma([](const TDocEmitidoItem& i) { return !Material(i); },
                [](const TDocEmitidoItem& i) { return Currency(i.ValorTotalSemIPI); });
}

Currency TDocEmitido::GetTotalFreteItens() const {
    if (Situacao == TEnumSituacaoDocEmitido::tfCancelada)
        return Currency();
    return Soma(Vivo, [](const TDocEmitidoItem& i) { return Currency(i.ValorFrete); });
}

Currency TDocEmitido::DescontoAcrescimoTotal() const {
    if (Situacao == TEnumSituacaoDocEmitido::tfCancelada)
        return Currency();
    // Without lines the document's own fields decide: a surcharge of 5 and a discount of 20 give
    // -15, so a negative result is a net discount.
    if (!FItens || FItens->Count() == 0)
        return Abs(Acrescimo) - Abs(Descontos);
    return Soma(Vivo, [](const TDocEmitidoItem& i) { return i.DescontoAcrescimoTotal(); });
}

Currency TDocEmitido::ValorDescontoProduto() const {
    // On a return, or when a coupon is reprinted as a note, only the share of the document
    // discount counts. With a share of 3 and an own discount of 2, such documents give 3 and
    // others 5.
    bool semDescontoProprio = Devolucao || ReimpressaoCFemNF;
    return Soma(Material, [semDescontoProprio](const TDocEmitidoItem& i) {
        return semDescontoProprio ? Currency(i.DocDescontoRateado) : i.DocDescontoRateado.Valor() + i.Desconto.Valor();
    });
}

Currency TDocEmitido::ValorDescontoServico() const {
    bool semDescontoProprio = Devolucao || ReimpressaoCFemNF;
    return Soma(Servico, [semDescontoProprio](const TDocEmitidoItem& i) {
        return semDescontoProprio ? Currency(i.DocDescontoRateado) : i.DocDescontoRateado.Valor() + i.Desconto.Valor();
    });
}

Currency TDocEmitido::ValorDescontoTotal() const {
    // Lines that are neither material nor service are in neither part, so their discounts are left
    // out.
    return ValorDescontoProduto() + ValorDescontoServico();
}

namespace {
// Adds the line's own surcharge, its share of the document's surcharge and its other charges.
Currency OutrasTaxasDoItem(const TDocEmitidoItem& i) {
    return i.Acrescimo.Valor() + i.DocAcrescimoRateado.Valor() + i.OutrasTaxas.Valor();
}
} // namespace

Currency TDocEmitido::ValorOutrasTaxasProduto() const {
    return Soma(Material, OutrasTaxasDoItem);
}
Currency TDocEmitido::ValorOutrasTaxasServico() const {
    return Soma(Servico, OutrasTaxasDoItem);
}
Currency TDocEmitido::ValorOutrasTaxasTotal() const {
    return ValorOutrasTaxasProduto() + ValorOutrasTaxasServico();
}

// Generates one const method per use, summing a single item field over the lines that pass the
// filter. The conversion gives every getter the same Currency result, whatever type the field has.
#define KORVEL_SOMA_ITENS(Nome, Filtro, Campo)                                                                         \
    Currency TDocEmitido::Nome() const {                                                                               \
        return Soma(Filtro, [](const TDocEmitidoItem& i) { return Currency(i.Campo); });                               \
    }

KORVEL_SOMA_ITENS(ValorPisProduto, Material, ValorPIS)
KORVEL_SOMA_ITENS(ValorCofinsProduto, Material, ValorCOFINS)
KORVEL_SOMA_ITENS(BaseIIProduto, Material, BaseII)
KORVEL_SOMA_ITENS(ValorIIProduto, Material, ValorII)
KORVEL_SOMA_ITENS(ValorPISCreditoProduto, Material, ValorPISCredito)
KORVEL_SOMA_ITENS(ValorCOFINSCreditoProduto, Material, ValorCOFINSCredito)
KORVEL_SOMA_ITENS(ValorAntiDumpingProduto, Material, ValorAntiDumping)
KORVEL_SOMA_ITENS(ValorDespesasAduaneirasProduto, Material, ValorDespAduaneiras)
KORVEL_SOMA_ITENS(ValorAFRMMProduto, Material, ValorAFRMM)
KORVEL_SOMA_ITENS(ValorFCP, Todos, ValorFCP)
KORVEL_SOMA_ITENS(ValorICMSDesonerado, Todos, ValorICMSDesonerado)
KORVEL_SOMA_ITENS(ImpostosFederaisIBPTProduto, Todos, ImpostosFederaisIBPT)
KORVEL_SOMA_ITENS(ImpostosEstaduaisIBPTProduto, Todos, ImpostosEstaduaisIBPT)
KORVEL_SOMA_ITENS(ImpostosMunicipaisIBPTProduto, Todos, ImpostosMunicipaisIBPT)
KORVEL_SOMA_ITENS(ImpostosTotaisIBPTProduto, Todos, ImpostosTotaisIBPT)

#undef KORVEL_SOMA_ITENS

Currency TDocEmitido::ValorPisServico() const {
    // Uses "not material" and not the Servico filter, so together with ValorPisProduto it covers
    // each line exactly once.
    return Soma([](const TDocEmitidoItem& i) { return !Material(i); },
                [](const TDocEmitidoItem& i) { return Currency(i.ValorPIS); });
}

Currency TDocEmitido::ValorCofinsServico() const {
    return Soma([](const TDocEmitidoItem& i) { return !Material(i); },
                [](const TDocEmitidoItem& i) { return Currency(i.ValorCOFINS); });
}

Currency TDocEmitido::ValorPisCofinsCsllRetido() const {
    return ValorPISRetido.Valor() + ValorCOFINSRetido.Valor() + ValorCSLLRetido.Valor();
}

std::string TDocEmitido::ObsFiscalValorAproximadoImposto() const {
    Currency federal = ImpostosFederais, estadual = ImpostosEstaduais, municipal = ImpostosMunicipais;
    const Currency zero;
    // Without a tax above zero there is no note at all; a negative amount counts as none.
    if (!(federal > zero) && !(estadual > zero) && !(municipal > zero))
        return std::string();
    auto texto = [](Currency v) { return FormatCurr(",0.00", v); };
    std::string obs = "Trib aprox R$:" + texto(federal);
    // The wording depends on which taxes are present: all short forms with state and city,
    // "Federal e ... Estadual" with state alone. The last branch also serves a federal tax alone,
    // which then prints a zero "Municipal" amount.
    if (estadual > zero && municipal > zero)
        obs += " Fed, " + texto(estadual) + " Est e " + texto(municipal) + " Mun";
    else if (estadual > zero)
        obs += " Federal e " + texto(estadual) + " Estadual";
    else
        obs += " Federal e " + texto(municipal) + " Municipal";
    // The key is printed only together with a source that is not blank.
    if (!Trim(FonteIBPT.Texto()).empty())
        obs += " Fonte: " + FonteIBPT.Texto() + " " + ChaveIBPT.Texto();
    return obs + ".";
}

std::string TDocEmitidoHelper::MontaChave(const std::string& pFilial, const std::string& pSequen) {
    // Only an empty branch gives an empty key; with an empty sequence the key is the branch alone,
    // unlike the current account's key.
    return pFilial.empty() ? std::string() : pFilial + pSequen;
}

// The document must not be null.
void TDocEmitidoHelper::ZeraTotaisDocEmitido(TDocEmitido* pDocEmitido, bool pZeraPesoProd) {
    TDocEmitido& d = *pDocEmitido;
    const Currency zero;
    d.BaseST = zero;
    d.ValorST = zero;
    // SomaTotaisDocEmitido does not add this field or BaseIRR back, so both stay zero after it
    // runs.
    d.ValorImpostoRetido = zero;
    d.ValorOutrasTaxas = zero;
    d.ComissaoIndicador = zero;
    d.BaseICMS = zero;
    d.ValorICMS = zero;
    d.BaseISS = zero;
    d.ValorISS = zero;
    d.BaseIRR = zero;
    d.ValorIRR = zero;
    d.ValorStCompra = zero;
    d.BaseStCompra = zero;
    d.DescAcrescRateado = zero;
    d.ValorIsencaoICMS = zero;
    d.ImpostosTotais = zero;
    d.ValorJurosFlex = zero;
    d.ImpostosFederais = zero;
    d.ImpostosEstaduais = zero;
    d.ImpostosMunicipais = zero;
    // Volume weights are cleared only on request, so that weights entered by other means survive a
    // plain recount.
    if (pZeraPesoProd && d.Frete)
        for (const auto& volume : d.Frete->VolumeList) {
            volume->PesoLiquido = zero;
            volume->PesoBruto = zero;
        }
}

void TDocEmitidoHelper::SomaTotaisDocEmitido(TDocEmitido* pDocEmitido, bool pSomaPesoProd) {
    // Clearing first lets the method run repeatedly without doubling the totals. The weight flag
    // is passed on so that weights are cleared exactly when they are about to be summed again. A
    // document without a list ends with zeros.
    ZeraTotaisDocEmitido(pDocEmitido, pSomaPesoProd);
    TDocEmitido& d = *pDocEmitido;
    if (!d.Itens())
        return;
    for (const auto& ptr : *d.Itens()) {
        // Entries are read without a null test here, so the list must hold none.
        const TDocEmitidoItem& i = *ptr;
        // Cancelled lines and kit headers are no part of the document's totals.
        if (!Vivo(i))
            continue;
        Acumula(d.BaseST, i.BaseST);
        Acumula(d.ValorST, i.ValorST);
        Acumula(d.ValorOutrasTaxas, i.OutrasTaxas);
        Acumula(d.ComissaoIndicador, i.ValorComissaoIndicador);
        Acumula(d.BaseICMS, i.BaseICMS);
        Acumula(d.ValorICMS, i.ValorICMS);
        Acumula(d.BaseISS, i.BaseISS);
        Acumula(d.ValorISS, i.ValorISS);
        Acumula(d.ValorIRR, i.ValorIRRF);
        // These two are added directly, without going through Acumula.
        d.BaseStCompra += i.BaseStCompra;
        d.ValorStCompra += i.ValorStCompra;
        // Signed: a surcharge share of 2 and a discount share of 5 add -3.
        Acumula(d.DescAcrescRateado, i.DocAcrescimoRateado.Valor() - i.DocDescontoRateado.Valor());
        Acumula(d.ValorIsencaoICMS, i.ValorICMSIsencao);
        Acumula(d.ImpostosTotais, i.ImpostosTotaisIBPT);
        Acumula(d.ValorJurosFlex, i.ValorJurosFlex);
        Acumula(d.ImpostosFederais, i.ImpostosFederaisIBPT);
        Acumula(d.ImpostosEstaduais, i.ImpostosEstaduaisIBPT);
        Acumula(d.ImpostosMunicipais, i.ImpostosMunicipaisIBPT);
        // The count test also keeps the divisions below from dividing by zero.
        if (pSomaPesoProd && i.Produto && d.Frete && d.Frete->VolumeList.Count() > 0) {
            const int n = d.Frete->VolumeList.Count();
            // Weight is spread evenly over the volumes and rounded per item: 4 units of 2.5 over 3
            // volumes add 3.33 to each, 9.99 in all, and the remainder is not handed out.
            Currency bruto = ArredondaValor(i.Produto->PesoBruto * i.Quantidade / Currency(n), 2);
            Currency liquido = ArredondaValor(i.Produto->PesoLiquido * i.Quantidade / Currency(n), 2);
            for (const auto& volume : d.Frete->VolumeList) {
                volume->PesoBruto += bruto;
                volume->PesoLiquido += liquido;
            }
        }
    }
}

// Gathers the problems of all lines and throws them as one exception, so the user sees everything
// at once. A null document is reported the same way, while one without a list passes.
void TDocEmitidoHelper::ValidaDocEmitido(const TDocEmitido* pDocEmitido) {
    GravaLog("TDocEmitidoHelper.ValidaDocEmitido - Início", true);
    // The destructor writes the closing log entry on every way out, including the throw.
    struct Fim {
        ~Fim() { GravaLog("TDocEmitidoHelper.ValidaDocEmitido - Fim", true); }
    } fim;
    std::string mensagem;
    if (!pDocEmitido) {
        mensagem = "Objeto DocEmitido não informado!" + CRLF;
    } else if (pDocEmitido->Itens()) {
        const std::string onde = " Preencha essa informação no KVBackOffice em: Principal >>> Produtos >>> Cadastro "
                                 ">>> Impostos >>> Federais";
        // These two purposes may carry lines with zero quantity.
        const bool ajuste = pDocEmitido->FinalidadeNfe == TEnumFinalidadeNfe::fnComplementar ||
                            pDocEmitido->FinalidadeNfe == TEnumFinalidadeNfe::fnAjuste;
        for (const auto& ptr : *pDocEmitido->Itens()) {
            const TDocEmitidoItem& i = *ptr;
            // Only kit headers are skipped; cancelled lines are still checked.
            if (i.SitKit == TEnumSitKit::skHeader)
                continue;
            std::string texto;
            if (i.Quantidade == Currency() && !ajuste)
                texto += "-- Quantidade não pode ser zerada." + CRLF;
            // A line without an IPI code skips the check. Otherwise a blank framework code is
            // tested before an invalid one, so at most one of the two messages appears.
            if (!i.CST_IPI.empty()) {
                const std::string faixa = TDocEmitidoItemHelper::GetFaixaCodEnqIPI(i.CST_IPI);
                if (Trim(i.CodEnqIPI).empty())
                    texto += "-- Código de enquadramento do IPI não definido (CST: " + i.CST_IPI +
                             " - Faixa válida: " + faixa + ")" + onde + CRLF;
                else if (!TDocEmitidoItemHelper::ValidaCodEnqIPI(i.CST_IPI, i.CodEnqIPI))
                    texto += "-- Código de enquadramento do IPI não é válido (CST: " + i.CST_IPI +
                             " - CENQ: " + i.CodEnqIPI + " - Faixa válida: " + faixa + ")" + onde + CRLF;
            }
            // The product heading is added only when the line has a problem, so a non-empty
            // message means failure.
            if (!Trim(texto).empty())
                mensagem += "Produto " + i.ReferenciaVenda + " - " + (i.Produto ? i.Produto->NomPro : std::string()) +
                            CRLF + texto + CRLF;
        }
    }
    if (!Trim(mensagem).empty()) {
        // Logged before the throw, so the text is recorded even if a caller swallows the
        // exception.
        GravaLog(mensagem, true);
        throw Exception(mensagem);
    }
}
