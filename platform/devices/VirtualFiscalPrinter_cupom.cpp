// The virtual printer's fiscal coupon.

#include "platform/devices/VirtualFiscalPrinter.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

using Sit = TVirtualCouponSituation;

// The codes sold without a rate, each with its day's total.
struct FixedTaxCode {
    std::string_view Code;
    // Pointer to member, so one table row can name the day total it feeds; AddToTaxTotal applies
    // it to state_.Totais.
    Currency TVirtualTotals::*Total;
    // Chooses between the plain and the ISSQN counters wherever discounts, surcharges and
    // cancellations are added up.
    bool Iss;
};
constexpr FixedTaxCode FixedTaxCodes[] = {
    {"FF", &TVirtualTotals::SubstituicaoTributaria, false},
    {"II", &TVirtualTotals::Isencao, false},
    {"NN", &TVirtualTotals::NaoTributado, false},
    {"FS", &TVirtualTotals::SubstituicaoTributariaISSQN, true},
    {"IS", &TVirtualTotals::IsencaoISSQN, true},
    {"NS", &TVirtualTotals::NaoTributadoISSQN, true},
};

// Exact, case-sensitive lookup, so callers must pass a code already trimmed and in upper case.
// Null means the code is not a fixed one and has to be resolved as a programmed rate.
const FixedTaxCode* FixedCode(const std::string& code) {
    for (const auto& f : FixedTaxCodes)
        if (f.Code == code)
            return &f;
    return nullptr;
}

// 999 is also the largest item number that fits the three digits of ItemText.
constexpr int MaxItems = 999;

std::string Money(Currency value) {
    return FormatCurr("0.00", value);
}

// Unlike Money this does not force two decimals, so quantities and raw arguments are recorded
// without being cut to cents.
std::string Number(Currency value) {
    return CurrToStr(value);
}

// Two-digit, one-based position: 3 becomes "03". LeFormasPagamento hands this text out,
// EfetuaPagamento stores it with the payment, and PostCouponTotals parses it back to find the
// payment method.
std::string Index(int position) {
    return PadLeft(IntToStr(position), 2, U'0');
}

std::string Six(int number) {
    return PadLeft(IntToStr(number), 6, U'0');
}

std::string ItemText(int numero) {
    return PadLeft(IntToStr(numero), 3, U'0');
}

// "D" or "A" in any letter case; raises for anything else.
bool IsDiscount(const std::string& direction) {
    const std::string d = UpperCase(Trim(direction));
    if (d == "D")
        return true;
    if (d == "A")
        return false;
    throw Exception("Indicador de desconto ou acréscimo inválido: " + direction);
}

// The money of an adjustment given as an amount ("$") or a percentage ("%") of the base.
Currency AdjustmentAmount(Currency value, const std::string& kind, Currency base) {
    // The sign is refused because the direction comes separately, through IsDiscount. Zero passes,
    // and each caller decides what a zero adjustment means.
    if (value < Currency())
        throw Exception("Valor de desconto ou acréscimo negativo");
    if (kind == "$")
        return TruncaCentavos(value);
    if (kind == "%") {
        // Exactly 100 passes, which matters for surcharges; a discount is compared with the item's
        // gross value by the callers. The limit does not apply to "$" amounts.
        if (value > Currency(100))
            throw Exception("Percentual de desconto ou acréscimo acima de 100%");
        // The percentage is worked out first and brought to cents last: 10% of 9.99 is 0.999
        // before TruncaCentavos. A small percentage of a small base can therefore end up as zero.
        return TruncaCentavos(base * value / Currency(100));
    }
    throw Exception("Tipo de desconto ou acréscimo inválido: " + kind);
}

} // namespace

// Has three outcomes: null for a fixed code, a pointer to the programmed rate for a valid position
// code, and an exception for anything else. The pointer leads into state_.Aliquotas, so it must
// not be kept across a change to that vector.
TVirtualRate* TVirtualFiscalPrinter::RateOf(const std::string& code) {
    if (FixedCode(code))
        return nullptr;
    int index = 0;
    // The digits are a one-based position in state_.Aliquotas: "T02" gives index 2 and returns
    // element 1. Checking for digits first keeps signs out of the number, and the range test stops
    // "T00" and positions past the last programmed rate.
    if (code.size() >= 2 && (code[0] == 'T' || code[0] == 'S') && IsDigitText(code.substr(1)) &&
        TryStrToInt(code.substr(1), index) && index >= 1 && index <= static_cast<int>(state_.Aliquotas.size()))
        return &state_.Aliquotas[static_cast<size_t>(index - 1)];
    throw Exception("Alíquota não programada no ECF: " + code);
}

bool TVirtualFiscalPrinter::IsIss(const std::string& code) {
    if (const auto* fixed = FixedCode(code))
        return fixed->Iss;
    // RateOf cannot return null here, since the fixed codes were answered above; an unknown code
    // raises. The rate's own Tipo decides, not the first letter of the code.
    return RateOf(code)->Tipo == 'S';
}

// The amount may be negative: PostCouponTotals passes one when it reverses a closed coupon. Fixed
// codes go to their own field, the others to the programmed rate, and an unknown code raises
// without adding anything.
void TVirtualFiscalPrinter::AddToTaxTotal(const std::string& code, Currency amount) {
    if (const auto* fixed = FixedCode(code))
        state_.Totais.*fixed->Total += amount;
    else
        RateOf(code)->Total += amount;
}

// Builds one record and appends it to the VirtualMfdFile file: the common fields come first, then
// the caller's fields, and the readable text last. It changes neither the coupon nor the state, so
// callers update and save those themselves.
void TVirtualFiscalPrinter::Imprime(const std::string& registro, TVirtualRecord fields, const std::string& texto,
                                    int coo) const {
    // Zero asks for the default number: that of the current coupon, even if it is already closed,
    // or else the last one in the state. CancelaCupom passes a number because its record may
    // belong to a newer document than the coupon.
    if (coo == 0)
        coo = coupon_ ? coupon_->COO : state_.COO;
    TVirtualRecord record = {
        {"HORA", FormatDateTime("dd/mm/yyyy hh:nn:ss", Agora())},
        {"COO", Six(coo)},
        {"DOCUMENTO", "CF"},
        {"REGISTRO", registro},
    };
    record.insert(record.end(), fields.begin(), fields.end());
    record.emplace_back("TEXTO", texto);
    AppendVirtualRecord(File(VirtualMfdFile), record);
}

// Gate for every operation that adds or changes items. Both the coupon's own situation and the
// printer state must agree, and the exceptions tell an already subtotalled coupon from one that is
// not open. The reference is to coupon_ itself, so changes through it last.
TVirtualCoupon& TVirtualFiscalPrinter::CupomEmVenda() {
    const bool open = coupon_ && coupon_->Situacao == Sit::Aberto;
    if (open && state_.Estado == estVenda)
        return *coupon_;
    if (open && state_.Estado == estPagamento)
        throw Exception("Cupom fiscal já subtotalizado");
    throw Exception("Cupom fiscal não está aberto");
}

// Counterpart of CupomEmVenda for the stage after SubtotalizaCupom; EfetuaPagamento and FechaCupom
// start here.
TVirtualCoupon& TVirtualFiscalPrinter::CupomEmPagamento() {
    const bool open = coupon_ && coupon_->Situacao == Sit::Aberto;
    if (open && state_.Estado == estPagamento)
        return *coupon_;
    if (open && state_.Estado == estVenda)
        throw Exception("Cupom fiscal não subtotalizado");
    throw Exception("Cupom fiscal não está aberto");
}

void TVirtualFiscalPrinter::AbreCupom(const std::string& cpfCnpj, const std::string& nome,
                                      const std::string& endereco) {
    Run("AbreCupom", {{"CPFCNPJ", cpfCnpj}, {"NOME", nome}, {"ENDERECO", endereco}}, [&] {
        // Only estLivre goes on. The other listed states raise before any number is drawn or any
        // pending consumer is used up.
        switch (state_.Estado) {
        case estLivre:
            break;
        case estVenda:
        case estPagamento:
            throw Exception("Cupom fiscal já aberto");
        case estRequerZ:
            throw Exception("Redução Z pendente");
        case estRequerX:
            throw Exception("Leitura X pendente");
        case estBloqueada:
            throw Exception("ECF bloqueado até o próximo dia: Redução Z já emitida");
        case estRelatorio:
            throw Exception("Relatório gerencial aberto");
        case estNaoFiscal:
            throw Exception("Comprovante não fiscal aberto");
        case estNaoInicializada:
            throw Exception("ECF não inicializado");
        }
        TVirtualCoupon c;
        // The new numbers live in the coupon while it is open; FechaCupom and CancelaCupom copy
        // them into the state when the document ends.
        c.COO = NextVirtualCounter(state_.COO, "COO");
        c.CCF = NextVirtualCounter(state_.CCF, "CCF");
        c.CPFCNPJ = cpfCnpj;
        c.Nome = nome;
        c.Endereco = endereco;
        // A consumer kept by IdentificaConsumidor is used only if no CPF/CNPJ came with this call,
        // and then it replaces the name and address as well. "1|Ana|Rua A" splits into those three
        // fields in that order; missing parts become empty.
        if (cpfCnpj.empty() && !state_.ConsumidorPendente.empty()) {
            const auto parts = SplitString(state_.ConsumidorPendente, "|");
            c.CPFCNPJ = parts.size() > 0 ? parts[0] : "";
            c.Nome = parts.size() > 1 ? parts[1] : "";
            c.Endereco = parts.size() > 2 ? parts[2] : "";
        }
        // Cleared even when the call brought its own consumer, so that a kept one cannot turn up
        // on a later coupon.
        state_.ConsumidorPendente.clear();
        state_.UltimoDocumento = "CF";
        coupon_ = c;
        // A zero date means no movement date is set yet. The first coupon sets it, and later ones
        // leave it alone, even after midnight.
        if (state_.DataMovimento.Val == 0)
            state_.DataMovimento = DateOf(Agora());
        state_.Estado = estVenda;
        // The record is written last, so a save that raises leaves no ABERTURA record for a coupon
        // that was not stored.
        SaveCoupon();
        SaveState();
        Imprime("ABERTURA", {{"CCF", Six(c.CCF)}, {"CPFCNPJ", c.CPFCNPJ}, {"NOME", c.Nome}, {"ENDERECO", c.Endereco}},
                "CUPOM FISCAL COO " + Six(c.COO) + " CCF " + Six(c.CCF));
    });
}

void TVirtualFiscalPrinter::IdentificaConsumidor(const std::string& cpfCnpj, const std::string& nome,
                                                 const std::string& endereco) {
    Run("IdentificaConsumidor", {{"CPFCNPJ", cpfCnpj}, {"NOME", nome}, {"ENDERECO", endereco}}, [&] {
        // Two paths: with an open coupon the data goes straight into it and a CONSUMIDOR record is
        // written; with a free printer it is only kept, and shows up in the ABERTURA record of the
        // next coupon that takes it. Any other state raises.
        if (!coupon_ || coupon_->Situacao != Sit::Aberto ||
            (state_.Estado != estVenda && state_.Estado != estPagamento)) {
            // outside a coupon the consumer is kept for the next document
            if (state_.Estado != estLivre)
                throw Exception("Consumidor não pode ser identificado agora");
            // AbreCupom splits this text at the bars, so the order of the three parts must stay
            // the same in both places.
            state_.ConsumidorPendente = cpfCnpj + "|" + nome + "|" + endereco;
            SaveState();
            return;
        }
        coupon_->CPFCNPJ = cpfCnpj;
        coupon_->Nome = nome;
        coupon_->Endereco = endereco;
        SaveCoupon();
        Imprime("CONSUMIDOR", {{"CPFCNPJ", cpfCnpj}, {"NOME", nome}, {"ENDERECO", endereco}},
                "CONSUMIDOR " + cpfCnpj + " " + nome + " " + endereco);
    });
}

void TVirtualFiscalPrinter::VendeItem(const TFiscalPrinterSale& sale) {
    // These are the arguments as received, before any check or normalisation; the ITEM record
    // further down holds the accepted values.
    const TVirtualRecord details = {
        {"CODIGO", sale.Codigo},
        {"DESCRICAO", sale.Descricao},
        {"ALIQUOTA", sale.AliquotaECF},
        {"QUANTIDADE", Number(sale.Qtd)},
        {"VALORUNITARIO", Number(sale.ValorUnitario)},
        {"VALORDESCONTOACRESCIMO", Number(sale.ValorDescontoAcrescimo)},
        {"UNIDADE", sale.Unidade},
        {"TIPODESCONTOACRESCIMO", sale.TipoDescontoAcrescimo},
        {"DESCONTOACRESCIMO", sale.DescontoAcrescimo},
        {"DEPARTAMENTO", IntToStr(sale.CodDepartamento)},
    };
    Run("VendeItem", details, [&] {
        auto& c = CupomEmVenda();
        // Cancelled items stay in the list and so count towards the limit.
        if (static_cast<int>(c.Itens.size()) >= MaxItems)
            throw Exception("Limite de itens do cupom atingido");
        if (Trim(sale.Codigo).empty())
            throw Exception("Código do item não informado");
        // A description set by AumentaDescricaoItem takes the place of the one in the sale, for
        // one item only. It is cleared after the item is stored, so a refused sale leaves it
        // waiting for the next attempt.
        const std::string descricao = c.DescricaoProximoItem.empty() ? sale.Descricao : c.DescricaoProximoItem;
        if (Trim(descricao).empty())
            throw Exception("Descrição do item não informada");
        if (sale.Qtd <= Currency())
            throw Exception("Quantidade inválida");
        if (sale.ValorUnitario <= Currency())
            throw Exception("Valor unitário inválido");
        // Code lookups are case-sensitive, so " t01" has to become "T01" here. The normalised form
        // is what the item keeps and what the later totals look up.
        const std::string aliquota = UpperCase(Trim(sale.AliquotaECF));
        RateOf(aliquota); // refuses an unknown code

        TVirtualCouponItem item;
        // Numbers follow the list size, cancelled items included: after three sales with one
        // cancelled, the next item is 4. Numbers are therefore not reused within a coupon.
        item.Numero = static_cast<int>(c.Itens.size()) + 1;
        item.Codigo = sale.Codigo;
        item.Descricao = descricao;
        item.Aliquota = aliquota;
        item.Unidade = sale.Unidade;
        item.Quantidade = sale.Qtd;
        item.ValorUnitario = sale.ValorUnitario;
        Currency ajuste;
        bool desconto = true;
        // A zero value means no adjustment, and the direction and kind are then not even checked.
        if (sale.ValorDescontoAcrescimo != Currency()) {
            desconto = IsDiscount(sale.DescontoAcrescimo);
            ajuste = AdjustmentAmount(sale.ValorDescontoAcrescimo, sale.TipoDescontoAcrescimo, item.Bruto());
            // A discount must leave the item worth something: on a gross of 10.00, 9.99 is
            // accepted and 10.00 is refused. Surcharges have no such limit.
            if (desconto && ajuste >= item.Bruto())
                throw Exception("Desconto maior ou igual ao valor do item");
            (desconto ? item.Desconto : item.Acrescimo) = ajuste;
        }
        c.Itens.push_back(item);
        c.DescricaoProximoItem.clear();
        SaveCoupon();
        const std::string numero = ItemText(item.Numero);
        // The item is recorded at its gross value and the adjustment gets its own record: a gross
        // of 10.00 with a 10% discount gives an ITEM of 10.00 followed by an AJUSTEITEM "D" of
        // 1.00.
        Imprime("ITEM",
                {{"ITEM", numero},
                 {"CODIGO", item.Codigo},
                 {"DESCRICAO", item.Descricao},
                 {"ALIQUOTA", item.Aliquota},
                 {"QUANTIDADE", Number(item.Quantidade)},
                 {"UNIDADE", item.Unidade},
                 {"VALORUNITARIO", Number(item.ValorUnitario)},
                 {"TOTAL", Money(item.Bruto())}},
                Format("%s %s %s %s %s x %s %s %s", numero, item.Codigo, item.Descricao, Number(item.Quantidade),
                       item.Unidade, Money(item.ValorUnitario), item.Aliquota, Money(item.Bruto())));
        // Tests the computed amount, not the argument, because a tiny percentage may have come
        // down to zero.
        if (ajuste != Currency())
            Imprime("AJUSTEITEM",
                    {{"ITEM", numero}, {"DESCONTOACRESCIMO", desconto ? "D" : "A"}, {"VALOR", Money(ajuste)}},
                    Format("%s item %s %s%s", desconto ? "desconto" : "acréscimo", numero, desconto ? "-" : "+",
                           Money(ajuste)));
    });
}

void TVirtualFiscalPrinter::AumentaDescricaoItem(const std::string& descricao) {
    Run("AumentaDescricaoItem", {{"DESCRICAO", descricao}}, [&] {
        auto& c = CupomEmVenda();
        if (Trim(descricao).empty())
            throw Exception("Descrição do item não informada");
        // Replaces any description still waiting, so the last call before the sale wins. Nothing
        // is written to the record file until VendeItem uses it.
        c.DescricaoProximoItem = descricao;
        SaveCoupon();
    });
}

void TVirtualFiscalPrinter::CancelaItemVendido(int numItem) {
    Run("CancelaItemVendido", {{"ITEM", IntToStr(numItem)}}, [&] {
        auto& c = CupomEmVenda();
        auto* item = c.Item(numItem);
        if (item == nullptr)
            throw Exception(Format("Item %d não existe no cupom", numItem));
        if (item->Cancelado)
            throw Exception(Format("Item %d já cancelado", numItem));
        // Resolved before the item is marked, because IsIss raises if the rate is no longer
        // programmed, and the item must then remain uncancelled.
        const bool iss = IsIss(item->Aliquota);
        // The item is only marked, which keeps the numbering intact. Its net value enters the
        // day's cancellations at once, while sales are posted only by FechaCupom; that is why the
        // state is saved here too.
        item->Cancelado = true;
        (iss ? state_.Totais.CancelamentosISSQN : state_.Totais.Cancelamentos) += item->Liquido();
        SaveCoupon();
        SaveState();
        Imprime("CANCELAITEM", {{"ITEM", ItemText(numItem)}, {"VALOR", Money(item->Liquido())}},
                Format("cancelamento item %s -%s", ItemText(numItem), Money(item->Liquido())));
    });
}

int TVirtualFiscalPrinter::NumUltItem() {
    // Stays 0 when no coupon is open or nothing has been sold. Otherwise it is the number of the
    // last item, even if that item was cancelled.
    int last = 0;
    Run("NumUltItem", {}, [&] {
        if (coupon_ && coupon_->Situacao == Sit::Aberto && !coupon_->Itens.empty())
            last = coupon_->Itens.back().Numero;
    });
    return last;
}

void TVirtualFiscalPrinter::DescontoAcrescimoItemAnterior(Currency valor, const std::string& descontoAcrescimo,
                                                          const std::string& tipo, int numItem) {
    const TVirtualRecord details = {{"ITEM", IntToStr(numItem)},
                                    {"VALOR", Number(valor)},
                                    {"DESCONTOACRESCIMO", descontoAcrescimo},
                                    {"TIPO", tipo}};
    Run("DescontoAcrescimoItemAnterior", details, [&] {
        auto& c = CupomEmVenda();
        auto* item = c.Item(numItem);
        if (item == nullptr || item->Cancelado)
            throw Exception(Format("Item %d não existe no cupom ou está cancelado", numItem));
        const bool desconto = IsDiscount(descontoAcrescimo);
        // An item holds at most one discount and one surcharge, and may have both. A second one in
        // the same direction is refused until CancelaDescontoAcrescimoItem clears the first.
        if ((desconto ? item->Desconto : item->Acrescimo) != Currency())
            throw Exception(Format("Item %d já tem %s", numItem, desconto ? "desconto" : "acréscimo"));
        // The base is the gross value, so an adjustment already on the item does not alter the
        // result: 10% of a gross of 50.00 is 5.00 either way.
        const Currency ajuste = AdjustmentAmount(valor, tipo, item->Bruto());
        // Zero in the field stands for no adjustment, so storing one would record something that
        // could not be cancelled later.
        if (ajuste == Currency())
            throw Exception("Valor de desconto ou acréscimo nulo");
        if (desconto && ajuste >= item->Bruto())
            throw Exception("Desconto maior ou igual ao valor do item");
        (desconto ? item->Desconto : item->Acrescimo) = ajuste;
        SaveCoupon();
        Imprime("AJUSTEITEM",
                {{"ITEM", ItemText(numItem)}, {"DESCONTOACRESCIMO", desconto ? "D" : "A"}, {"VALOR", Money(ajuste)}},
                Format("%s item %s %s%s", desconto ? "desconto" : "acréscimo", ItemText(numItem), desconto ? "-" : "+",
                       Money(ajuste)));
    });
}

void TVirtualFiscalPrinter::CancelaDescontoAcrescimoItem(int numItem, const std::string& descontoAcrescimo) {
    Run("CancelaDescontoAcrescimoItem", {{"ITEM", IntToStr(numItem)}, {"DESCONTOACRESCIMO", descontoAcrescimo}}, [&] {
        auto& c = CupomEmVenda();
        auto* item = c.Item(numItem);
        if (item == nullptr || item->Cancelado)
            throw Exception(Format("Item %d não existe no cupom ou está cancelado", numItem));
        const bool desconto = IsDiscount(descontoAcrescimo);
        // A reference into the item, so assigning zero to it clears the stored adjustment.
        Currency& ajuste = desconto ? item->Desconto : item->Acrescimo;
        if (ajuste == Currency())
            throw Exception(Format("Item %d não tem %s", numItem, desconto ? "desconto" : "acréscimo"));
        // Copied before the reset, since ajuste refers to the field itself and the record still
        // needs the old amount.
        const Currency valor = ajuste;
        ajuste = Currency();
        SaveCoupon();
        Imprime(
            "CANCELAAJUSTEITEM",
            {{"ITEM", ItemText(numItem)}, {"DESCONTOACRESCIMO", desconto ? "D" : "A"}, {"VALOR", Money(valor)}},
            Format("cancelamento %s item %s %s", desconto ? "desconto" : "acréscimo", ItemText(numItem), Money(valor)));
    });
}

Currency TVirtualFiscalPrinter::Subtotal() {
    Currency subtotal;
    Run("Subtotal", {}, [&] {
        // Uses Total(), the same figure that payments are checked against. Without an open coupon
        // the result stays zero and nothing is raised.
        if (coupon_ && coupon_->Situacao == Sit::Aberto)
            subtotal = coupon_->Total();
    });
    return subtotal;
}

void TVirtualFiscalPrinter::SubtotalizaCupom(Currency descontoAcrescimo, const std::string& mensagemRodape) {
    Run("SubtotalizaCupom", {{"VALOR", Number(descontoAcrescimo)}, {"MENSAGEM", mensagemRodape}}, [&] {
        auto& c = CupomEmVenda();
        const Currency subtotal = c.Subtotal();
        // At least one item must remain uncancelled; a coupon whose items were all cancelled
        // cannot go on to payment.
        bool vendido = false;
        for (const auto& item : c.Itens)
            vendido = vendido || !item.Cancelado;
        if (!vendido)
            throw Exception("Cupom sem itens vendidos");
        // The sign carries the direction: negative is a discount, positive a surcharge. On a
        // subtotal of 5.00, -4.99 is accepted and -5.00 refused, so the total stays above zero.
        const Currency ajuste = TruncaCentavos(descontoAcrescimo);
        if (ajuste < Currency() && -ajuste >= subtotal)
            throw Exception("Desconto maior ou igual ao subtotal");
        c.Subtotalizado = true;
        c.AjusteSubtotal = ajuste;
        // This ends the selling stage: CupomEmVenda now refuses item changes and CupomEmPagamento
        // starts accepting payments.
        state_.Estado = estPagamento;
        SaveCoupon();
        SaveState();
        Imprime("SUBTOTAL", {{"SUBTOTAL", Money(subtotal)}, {"AJUSTE", Money(ajuste)}, {"TOTAL", Money(c.Total())}},
                ajuste == Currency()
                    ? "SUBTOTAL R$ " + Money(subtotal)
                    : Format("SUBTOTAL R$ %s %s R$ %s TOTAL R$ %s", Money(subtotal),
                             ajuste < Currency() ? "DESCONTO" : "ACRÉSCIMO", Money(ajuste), Money(c.Total())));
    });
}

void TVirtualFiscalPrinter::EfetuaPagamento(const std::string& codFormaPagto, Currency valor,
                                            const std::string& observacao, bool imprimeVinculado) {
    const TVirtualRecord details = {{"FORMA", codFormaPagto},
                                    {"VALOR", Number(valor)},
                                    {"OBSERVACAO", observacao},
                                    {"VINCULADO", imprimeVinculado ? "T" : "F"}};
    Run("EfetuaPagamento", details, [&] {
        auto& c = CupomEmPagamento();
        // The code is the one-based position of the payment method as text, so "1" and "01" mean
        // the same; it is not matched against the description.
        int position = 0;
        if (!TryStrToInt(Trim(codFormaPagto), position) || position < 1 ||
            position > static_cast<int>(state_.FormasPagamento.size()))
            throw Exception("Forma de pagamento não programada: " + codFormaPagto);
        const auto& forma = state_.FormasPagamento[static_cast<size_t>(position - 1)];
        if (imprimeVinculado && !forma.PermiteVinculado)
            throw Exception("Forma de pagamento não permite comprovante vinculado: " + forma.Descricao);
        const Currency amount = TruncaCentavos(valor);
        if (amount <= Currency())
            throw Exception("Valor de pagamento inválido");
        // Only a coupon already paid in full refuses more, so the last payment may exceed what is
        // due. With a total of 10.00, payments of 6.00 and 5.00 are both accepted and a third is
        // refused.
        if (c.Pago() >= c.Total())
            throw Exception("Cupom fiscal já pago");
        c.Pagamentos.push_back({Index(position), amount});
        SaveCoupon();
        Imprime("PAGAMENTO", {{"INDICE", Index(position)}, {"FORMA", forma.Descricao}, {"VALOR", Money(amount)}},
                forma.Descricao + " " + Money(amount) + (Trim(observacao).empty() ? "" : " " + observacao));
    });
}

// Adds a coupon to the day's totals with sign 1 and takes the same amounts out again with -1. The
// reversal is exact only if the items, adjustments and payments have not changed since posting.
// Cancellation totals are left to the callers.
void TVirtualFiscalPrinter::PostCouponTotals(const TVirtualCoupon& coupon, int sign) {
    const Currency s(sign);
    for (const auto& item : coupon.Itens) {
        if (item.Cancelado)
            continue;
        const bool iss = IsIss(item.Aliquota);
        (iss ? state_.Totais.DescontosISSQN : state_.Totais.Descontos) += s * item.Desconto;
        (iss ? state_.Totais.AcrescimosISSQN : state_.Totais.Acrescimos) += s * item.Acrescimo;
    }
    // Net item values per rate, without the subtotal adjustment, to be compared below with the
    // totals per rate.
    std::map<std::string, Currency> sold;
    for (const auto& item : coupon.Itens)
        if (!item.Cancelado)
            sold[item.Aliquota] += item.Liquido();
    for (const auto& [code, amount] : coupon.TotalPorAliquota()) {
        AddToTaxTotal(code, s * amount);
        // The difference is the part of the subtotal adjustment that fell on this rate. If items
        // sum to 60.00 and the rate's total is 54.00, the share is -6.00, and subtracting it
        // raises the discounts by 6.00; with sign -1 the same line lowers them by 6.00.
        const Currency share = amount - sold[code];
        const bool iss = IsIss(code);
        if (share < Currency())
            (iss ? state_.Totais.DescontosISSQN : state_.Totais.Descontos) -= s * share;
        else
            (iss ? state_.Totais.AcrescimosISSQN : state_.Totais.Acrescimos) += s * share;
    }
    // the change comes out of the method paid last
    for (size_t i = 0; i < coupon.Pagamentos.size(); ++i) {
        const auto& p = coupon.Pagamentos[i];
        // With payments of 6.00 and 5.00 and change of 1.00, the first method gets 6.00 and the
        // last 4.00, so together they match the total of 10.00.
        Currency amount = p.Valor;
        if (i + 1 == coupon.Pagamentos.size())
            amount -= coupon.Troco();
        int position = 0;
        // A position that no longer exists is skipped without an exception, and the rest of the
        // posting continues.
        if (TryStrToInt(p.Indice, position) && position >= 1 &&
            position <= static_cast<int>(state_.FormasPagamento.size()))
            state_.FormasPagamento[static_cast<size_t>(position - 1)].Total += s * amount;
    }
}

void TVirtualFiscalPrinter::PrintFooter() const {
    const auto& f = props_.InfoRodapeCupom;
    const auto& t = f.Imposto;
    auto flag = [](bool b) { return std::string(b ? "T" : "F"); };
    std::string texto;
    // Blank values are left out together with their label, and the separator goes only between
    // parts, so the text neither starts nor ends with a bar.
    auto add = [&](const std::string& label, const std::string& value) {
        if (!Trim(value).empty())
            texto += (texto.empty() ? "" : " | ") + label + value;
    };
    add("MD-5: ", f.MD5);
    add("DAV: ", f.Dav);
    add("DAV-OS: ", f.DavOs);
    add("PRÉ-VENDA: ", f.PreVenda);
    add("NF: ", f.NF);
    // One non-zero amount is enough to print all three, zeros included.
    if (t.ValorAproximadoFederal != Currency() || t.ValorAproximadoEstadual != Currency() ||
        t.ValorAproximadoMunicipal != Currency())
        add(t.ModoCompacto ? "Trib aprox R$: " : "Val Aprox dos Tributos R$: ",
            Format("%s Federal, %s Estadual, %s Municipal Fonte: %s %s", Money(t.ValorAproximadoFederal),
                   Money(t.ValorAproximadoEstadual), Money(t.ValorAproximadoMunicipal), t.Fonte, t.Chave));
    add("PLACA: ", f.Placa);
    add("KM: ", f.QtdeKM);
    if (f.ParaibaLegal)
        add("", "PARAÍBA LEGAL");
    // The record carries every field, even those empty or left out of the text; of the programme
    // flags, only ParaibaLegal also appears in the text.
    Imprime("RODAPE",
            {{"MD5", f.MD5},
             {"DAV", f.Dav},
             {"DAVOS", f.DavOs},
             {"PREVENDA", f.PreVenda},
             {"NF", f.NF},
             {"PARAIBALEGAL", flag(f.ParaibaLegal)},
             {"CUPOMMANIA", flag(f.CupomMania)},
             {"MINASLEGAL", flag(f.MinasLegal)},
             {"NOTALEGALDF", flag(f.NotaLegalDF.Imprimir)},
             {"PROGRAMADECREDITO", flag(f.NotaLegalDF.ProgramaDeCredito)},
             {"IMPOSTOFONTE", t.Fonte},
             {"IMPOSTOCHAVE", t.Chave},
             {"MODOCOMPACTO", flag(t.ModoCompacto)},
             {"VALORFEDERAL", Money(t.ValorAproximadoFederal)},
             {"VALORESTADUAL", Money(t.ValorAproximadoEstadual)},
             {"VALORMUNICIPAL", Money(t.ValorAproximadoMunicipal)},
             {"PLACA", f.Placa},
             {"QTDEKM", f.QtdeKM}},
            texto);
    // One extra record per entry, written after RODAPE; an empty list adds none.
    for (const auto& bico : f.PostoCombustivel)
        Imprime("BICO",
                {{"BICO", IntToStr(bico.Bico)},
                 {"EI", Number(bico.EI)},
                 {"EF", Number(bico.EF)},
                 {"AUTOMATICO", flag(bico.Automatico)}},
                Format("BICO %d EI %s EF %s%s", bico.Bico, Number(bico.EI), Number(bico.EF),
                       bico.Automatico ? " AUTOMÁTICO" : ""));
}

void TVirtualFiscalPrinter::FechaCupom(const std::string& observacao) {
    Run("FechaCupom", {{"OBSERVACAO", observacao}}, [&] {
        auto& c = CupomEmPagamento();
        // Paying more than the total is fine and gives change; only a shortfall stops the closing.
        if (c.Pago() < c.Total())
            throw Exception("Pagamento incompleto: faltam R$ " + Money(c.Total() - c.Pago()));
        for (const auto& item : c.Itens)
            if (!item.Cancelado)
                IsIss(item.Aliquota); // a rate gone since the sale refuses before anything changes
        // Written while the coupon is still open and before any total changes, so the footer
        // records precede FECHAMENTO.
        PrintFooter();
        c.Situacao = Sit::Fechado;
        PostCouponTotals(c, 1);
        // The numbers drawn by AbreCupom become the printer's last ones only now. CancelaCupom
        // later compares state_.COO with the coupon to tell whether it is still the last document.
        state_.COO = c.COO;
        state_.CCF = c.CCF;
        // Only ever grows: cancelling the coupon afterwards does not take its total back out.
        state_.GrandeTotal += c.Total();
        state_.Estado = estLivre;
        SaveCoupon();
        SaveState();
        Imprime("FECHAMENTO",
                {{"TOTAL", Money(c.Total())},
                 {"TROCO", Money(c.Troco())},
                 {"OBSERVACAO", observacao},
                 {"CCF", Six(c.CCF)},
                 {"GRANDETOTAL", Money(state_.GrandeTotal)}},
                Format("TOTAL R$ %s TROCO R$ %s %s", Money(c.Total()), Money(c.Troco()), observacao));
    });
}

void TVirtualFiscalPrinter::CancelaCupom(int numCOO) {
    Run("CancelaCupom", {{"COO", IntToStr(numCOO)}}, [&] {
        if (!coupon_ || coupon_->Situacao == Sit::Cancelado)
            throw Exception("Não há cupom fiscal a cancelar");
        auto& c = *coupon_;
        // Zero means the current coupon, whatever its number; any other value must match it.
        if (numCOO != 0 && numCOO != c.COO)
            throw Exception(Format("Cupom %s não é o último: não pode ser cancelado", Six(numCOO)));
        const bool open = c.Situacao == Sit::Aberto;
        if (open && state_.Estado != estVenda && state_.Estado != estPagamento)
            throw Exception("Não há cupom fiscal a cancelar");
        // a closed coupon can be cancelled only while it is the printer's last document
        if (!open && (state_.Estado != estLivre || state_.COO != c.COO))
            throw Exception("O último documento não é o cupom " + Six(c.COO));
        const Currency cancelado = c.Subtotal();
        // An open coupon was never posted, so there is nothing to reverse: its remaining items are
        // just added to the cancellations. Items already cancelled are skipped because
        // CancelaItemVendido has counted them.
        if (open) {
            for (const auto& item : c.Itens)
                if (!item.Cancelado)
                    (IsIss(item.Aliquota) ? state_.Totais.CancelamentosISSQN : state_.Totais.Cancelamentos) +=
                        item.Liquido();
            // The cancelled coupon still uses up its numbers, so the next one cannot repeat them.
            state_.COO = c.COO;
            state_.CCF = c.CCF;
        } else {
            // A closed coupon is counted by its totals per rate, which include the subtotal
            // adjustment, and its posting is then reversed.
            for (const auto& [code, amount] : c.TotalPorAliquota())
                (IsIss(code) ? state_.Totais.CancelamentosISSQN : state_.Totais.Cancelamentos) += amount;
            PostCouponTotals(c, -1);
            state_.COO = NextVirtualCounter(state_.COO, "COO"); // the cancellation is a document of its own
            state_.UltimoDocumento = "CAN";
        }
        const int cancelledCOO = c.COO;
        // For an open coupon the value is the item subtotal, ignoring any subtotal adjustment; for
        // a closed one it is the final total.
        const Currency total = open ? cancelado : c.Total();
        c.Situacao = Sit::Cancelado;
        state_.Estado = estLivre;
        SaveCoupon();
        SaveState();
        // The number is passed explicitly: cancelling closed coupon 120 writes this record under
        // 121, with 120 in COOCANCELADO. For an open coupon both are the same.
        Imprime("CANCELAMENTO", {{"COOCANCELADO", Six(cancelledCOO)}, {"VALOR", Money(total)}},
                "CUPOM FISCAL CANCELADO COO " + Six(cancelledCOO) + " R$ " + Money(total), state_.COO);
    });
}

std::vector<TFiscalPrinterRate> TVirtualFiscalPrinter::LeAliquotas() {
    std::vector<TFiscalPrinterRate> rates;
    Run("LeAliquotas", {}, [&] {
        for (size_t i = 0; i < state_.Aliquotas.size(); ++i) {
            const int position = static_cast<int>(i) + 1;
            // The index is the bare position, such as "03", without the T or S that RateOf expects
            // in front. The last value is always zero, so the day's total of the rate is not
            // reported here.
            rates.push_back(
                {position, Index(position), state_.Aliquotas[i].Percentual, state_.Aliquotas[i].Tipo, Currency()});
        }
    });
    return rates;
}

std::vector<TFiscalPrinterPaymentMethod> TVirtualFiscalPrinter::LeFormasPagamento() {
    std::vector<TFiscalPrinterPaymentMethod> methods;
    Run("LeFormasPagamento", {}, [&] {
        for (size_t i = 0; i < state_.FormasPagamento.size(); ++i) {
            const auto& f = state_.FormasPagamento[i];
            // The index can be passed back to EfetuaPagamento as it is. The accumulated total is
            // reported as zero here too.
            methods.push_back({Index(static_cast<int>(i) + 1), f.Descricao, f.PermiteVinculado, Currency()});
        }
    });
    return methods;
}
