/*
 * Computes a coupon's amounts in integer arithmetic and keeps the coupon in a text file of
 * records: one header, then items and payments. Subtotal adds up the net items, and
 * TotalPorAliquota groups the same items by tax code and spreads the coupon's adjustment over
 * them. WriteVirtualCoupon and ReadVirtualCoupon share field names, situation names and the "T"
 * flag, so a change in one has to be made in the other. Numbers that cannot be read raise an error
 * naming the field and the file.
 */
#include "platform/devices/VirtualCoupon.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"

namespace {

// Raw units in one cent: with four decimals, 10000 / 100 = 100.
constexpr int64_t Cent = Currency::Scale / 100;

std::string Amount(Currency value) {
    return CurrToStr(value);
}

Currency ReadAmount(const std::string& path, const TVirtualRecord& record, const char* name) {
    Currency out;
    if (!TryStrToCurr(VirtualField(record, name), out))
        throw EConvertError(Format("Valor inválido para %s em %s: \"%s\"", name, path, VirtualField(record, name)));
    return out;
}

int ReadInt(const std::string& path, const TVirtualRecord& record, const char* name) {
    int out = 0;
    if (!TryStrToInt(VirtualField(record, name), out))
        throw EConvertError(Format("Valor inválido para %s em %s: \"%s\"", name, path, VirtualField(record, name)));
    return out;
}

// These names are the ones ReadVirtualCoupon compares with. The empty text is reached only by a
// value outside the enum.
const char* SituationName(TVirtualCouponSituation s) {
    switch (s) {
    case TVirtualCouponSituation::Aberto:
        return "ABERTO";
    case TVirtualCouponSituation::Fechado:
        return "FECHADO";
    case TVirtualCouponSituation::Cancelado:
        return "CANCELADO";
    }
    return "";
}

} // namespace

// Integer division drops the remainder towards zero: raw 12399 becomes 12300 and -12399 becomes
// -12300.
Currency TruncaCentavos(Currency valor) {
    return Currency::FromRaw(valor.Raw() / Cent * Cent);
}

// Half a cent with the amount's own sign is added before the cut: raw 12350 becomes 12400, -12350
// becomes -12400 and 12349 becomes 12300.
Currency ArredondaCentavos(Currency valor) {
    const int64_t raw = valor.Raw();
    const int64_t half = raw < 0 ? -Cent / 2 : Cent / 2;
    return Currency::FromRaw((raw + half) / Cent * Cent);
}

// For example, 1.5 at 2.99 is 15000 * 29900 = 448500000 raw; divided by 1000000 that gives 448
// cents, so 4.48 and not 4.485. The product has eight decimals and may not fit in 64 bits, hence
// the 128-bit type.
Currency TVirtualCouponItem::Bruto() const {
    // exact product of two four-decimal values, cut to the cent
    const __int128 product = static_cast<__int128>(Quantidade.Raw()) * ValorUnitario.Raw();
    const __int128 cents = product / (static_cast<__int128>(Currency::Scale) * 100);
    return Currency::FromRaw(static_cast<int64_t>(cents) * Cent);
}

// Adds amounts already cut to the cent item by item, which can differ from cutting the sum once.
Currency TVirtualCoupon::Subtotal() const {
    Currency total;
    for (const auto& item : Itens)
        if (!item.Cancelado)
            total += item.Liquido();
    return total;
}

Currency TVirtualCoupon::Pago() const {
    Currency total;
    for (const auto& p : Pagamentos)
        total += p.Valor;
    return total;
}

// Cancelled items are found too. The pointer leads into Itens, so adding or removing items may
// invalidate it.
TVirtualCouponItem* TVirtualCoupon::Item(int numero) {
    for (auto& item : Itens)
        if (item.Numero == numero)
            return &item;
    return nullptr;
}

// For example, T01 with 10.00, T02 with 20.00 and an adjustment of -1.00: the share of T01 is
// -0.3333, rounded to -0.33, and T02 takes the remaining -0.67. The results, 9.67 and 19.33, add
// up to 29.00.
std::map<std::string, Currency> TVirtualCoupon::TotalPorAliquota() const {
    std::map<std::string, Currency> totals;
    for (const auto& item : Itens)
        if (!item.Cancelado)
            totals[item.Aliquota] += item.Liquido();
    const Currency subtotal = Subtotal();
    // The subtotal is the divisor below and std::prev needs at least one entry, so neither may be
    // zero or empty from here on.
    if (AjusteSubtotal == Currency() || subtotal == Currency() || totals.empty())
        return totals;
    Currency shared;
    auto last = std::prev(totals.end());
    for (auto it = totals.begin(); it != last; ++it) {
        // Multiplying before dividing keeps the precision, and 128 bits hold the product.
        const __int128 part = static_cast<__int128>(AjusteSubtotal.Raw()) * it->second.Raw() / subtotal.Raw();
        const Currency share = ArredondaCentavos(Currency::FromRaw(static_cast<int64_t>(part)));
        it->second += share;
        shared += share;
    }
    // The last code in the map's order gets the remainder instead of a rounded share, so no cent
    // is lost or added.
    last->second += AjusteSubtotal - shared;
    return totals;
}

// Only a missing file gives no coupon; a file that exists but has no CUPOM record raises.
std::optional<TVirtualCoupon> ReadVirtualCoupon(const std::string& path) {
    if (!FileExists(path))
        return std::nullopt;
    TVirtualCoupon c;
    bool header = false;
    for (const auto& r : ReadVirtualRecords(path)) {
        const std::string kind = VirtualField(r, "REGISTRO");
        if (kind == "CUPOM") {
            header = true;
            c.COO = ReadInt(path, r, "COO");
            c.CCF = ReadInt(path, r, "CCF");
            const std::string situation = VirtualField(r, "SITUACAO");
            if (situation == "ABERTO")
                c.Situacao = TVirtualCouponSituation::Aberto;
            else if (situation == "FECHADO")
                c.Situacao = TVirtualCouponSituation::Fechado;
            else if (situation == "CANCELADO")
                c.Situacao = TVirtualCouponSituation::Cancelado;
            else
                throw EConvertError(Format("Valor inválido para SITUACAO em %s: \"%s\"", path, situation));
            c.CPFCNPJ = VirtualField(r, "CPFCNPJ");
            c.Nome = VirtualField(r, "NOME");
            c.Endereco = VirtualField(r, "ENDERECO");
            // Flags are read leniently: whatever is not "T" counts as false.
            c.Subtotalizado = VirtualField(r, "SUBTOTALIZADO") == "T";
            c.AjusteSubtotal = ReadAmount(path, r, "AJUSTE");
            c.DescricaoProximoItem = VirtualField(r, "DESCRICAOPROXIMOITEM");
        } else if (kind == "ITEM") {
            TVirtualCouponItem item;
            item.Numero = ReadInt(path, r, "NUMERO");
            item.Codigo = VirtualField(r, "CODIGO");
            item.Descricao = VirtualField(r, "DESCRICAO");
            item.Aliquota = VirtualField(r, "ALIQUOTA");
            item.Unidade = VirtualField(r, "UNIDADE");
            item.Quantidade = ReadAmount(path, r, "QUANTIDADE");
            item.ValorUnitario = ReadAmount(path, r, "VALORUNITARIO");
            item.Desconto = ReadAmount(path, r, "DESCONTO");
            item.Acrescimo = ReadAmount(path, r, "ACRESCIMO");
            item.Cancelado = VirtualField(r, "CANCELADO") == "T";
            c.Itens.push_back(item);
        } else if (kind == "PAGAMENTO") {
            c.Pagamentos.push_back({VirtualField(r, "INDICE"), ReadAmount(path, r, "VALOR")});
        } else {
            // An unknown record raises instead of being skipped, since the next write would drop
            // it from the file.
            throw EConvertError(Format("Registro desconhecido em %s: %s", path, kind));
        }
    }
    if (!header)
        throw EConvertError("Cupom sem cabeçalho em " + path);
    return c;
}

// The whole text is built in memory before the file is replaced. Cancelled items are written too,
// marked "T", and items and payments keep their order when read back.
void WriteVirtualCoupon(const std::string& path, const TVirtualCoupon& c) {
    std::string text = FormatVirtualRecord({
                           {"REGISTRO", "CUPOM"},
                           {"COO", IntToStr(c.COO)},
                           {"CCF", IntToStr(c.CCF)},
                           {"SITUACAO", SituationName(c.Situacao)},
                           {"CPFCNPJ", c.CPFCNPJ},
                           {"NOME", c.Nome},
                           {"ENDERECO", c.Endereco},
                           {"SUBTOTALIZADO", c.Subtotalizado ? "T" : "F"},
                           {"AJUSTE", Amount(c.AjusteSubtotal)},
                           {"DESCRICAOPROXIMOITEM", c.DescricaoProximoItem},
                       }) +
                       "\n";
    for (const auto& i : c.Itens)
        text += FormatVirtualRecord({
                    {"REGISTRO", "ITEM"},
                    {"NUMERO", IntToStr(i.Numero)},
                    {"CODIGO", i.Codigo},
                    {"DESCRICAO", i.Descricao},
                    {"ALIQUOTA", i.Aliquota},
                    {"UNIDADE", i.Unidade},
                    {"QUANTIDADE", Amount(i.Quantidade)},
                    {"VALORUNITARIO", Amount(i.ValorUnitario)},
                    {"DESCONTO", Amount(i.Desconto)},
                    {"ACRESCIMO", Amount(i.Acrescimo)},
                    {"CANCELADO", i.Cancelado ? "T" : "F"},
                }) +
                "\n";
    for (const auto& p : c.Pagamentos)
        text +=
            FormatVirtualRecord({{"REGISTRO", "PAGAMENTO"}, {"INDICE", p.Indice}, {"VALOR", Amount(p.Valor)}}) + "\n";
    ReplaceVirtualFile(path, text);
}
