/*
 * Turns codes, numbers and document digits into the text a receipt shows, with no state between
 * calls. Quantities and unit values share one formatter and differ in the mask and the decimals
 * they pass to it.
 */
#include "platform/dfe/ReceiptKinds.h"

#include "platform/rtl/Format.h"

namespace {

struct TPagamento {
    const char* Codigo;
    const char* Descricao;
};
constexpr TPagamento Pagamentos[] = {
    {"01", "Dinheiro"},         {"02", "Cheque"},           {"03", "Cartão de Crédito"}, {"04", "Cartão de Débito"},
    {"05", "Crédito Loja"},     {"10", "Vale Alimentação"}, {"11", "Vale Refeição"},     {"12", "Vale Presente"},
    {"13", "Vale Combustível"}, {"15", "Boleto Bancário"},  {"16", "Depósito Bancário"}, {"17", "PIX"},
    {"18", "Transferência"},    {"19", "Fidelidade"},       {"90", "Sem Pagamento"},     {"99", "Outros"},
};

} // namespace

std::string DescricaoPagamento(const std::string& pCodigo) {
    for (const TPagamento& p : Pagamentos)
        if (pCodigo == p.Codigo)
            return p.Descricao;
    // A code outside the table gets the same text as 99, so a new payment method prints without an
    // error.
    return "Outros";
}

namespace {

std::string Formata(TDetFormato pFormato, const std::string& pMascara, int pCasas, double pValor) {
    // An empty mask falls through to the fixed decimals even with tdetMascara.
    if (pFormato == TDetFormato::tdetMascara && !pMascara.empty())
        return FormatFloat(pMascara, pValor);
    // 3 decimals give the mask "0.000"; zero or a negative count gives "0", without a decimal
    // point.
    return FormatFloat(pCasas > 0 ? "0." + std::string(static_cast<size_t>(pCasas), '0') : "0", pValor);
}

} // namespace

std::string FormataQuantidade(const TCasasDecimais& pCasas, double pValor) {
    return Formata(pCasas.Formato, pCasas.MaskqCom, pCasas.qCom, pValor);
}

std::string FormataValorUnitario(const TCasasDecimais& pCasas, double pValor) {
    return Formata(pCasas.Formato, pCasas.MaskvUnCom, pCasas.vUnCom, pValor);
}

std::string FormataDinheiro(double pValor) {
    return FormatFloat("#,##0.00", pValor);
}

std::string FormataCNPJCPF(const std::string& d) {
    // Only the length decides; the characters are not checked to be digits.
    if (d.size() == 14)
        return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" +
               d.substr(12, 2);
    if (d.size() == 11)
        return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
    return d;
}

std::string ChaveEmGrupos(const std::string& pChave) {
    std::string s;
    for (size_t i = 0; i < pChave.size(); i += 4) {
        if (i > 0)
            s += ' ';
        // substr stops at the end of the text, so a last group may be shorter than four.
        s += pChave.substr(i, 4);
    }
    return s;
}
