/*
 * Carries a fiscal coupon through opening, selling, adjusting and cancelling. The usual course is
 * to record the call, answer -5 if the port is closed, then send the command under
 * ExecutaProtegido and answer 1. Both sale exports meet in VendeItemConforme, steered by a table
 * that says where each argument sits. On the way to the printer the tax code passes through
 * MapeiaAliquotaECF, which relies on the rate list kept by the component. The item adjustments
 * also check their arguments and answer -2 when these are unusable.
 */
#include "printer/CupomatCupom.h"

#include "printer/CupomatFormatos.h"
#include "printer/CupomatLog.h"
#include "printer/CupomatPassos.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <array>
#include <string_view>

namespace {

// How the two sale exports read their arguments (positions from 1) and what they send.
struct TFormaVendaItem {
    std::string_view Export;
    int ArgQuantidade;
    int ArgValorUnitario;
    int ArgDesconto;
    int ArgAcrescimo;  // 0: none; the direction is then always "D"
    int ArgTipoAjuste; // 0: always "$" (amount)
    int ArgUnidade;    // 0: always empty
    // Decides which error wins when both occur: if true, an unreadable number answers 0 even with
    // the port closed; if false, the closed port answers -5 first.
    bool NumerosAntesDoTesteDePorta;
    // One trace per argument, before the port test; empty labels: none.
    std::array<std::string_view, 9> Rastros;
};

// The exports pick their row by index, 0 and 1, so the order is fixed. The positions count into
// the argument list each export builds, and must change with it.
constexpr TFormaVendaItem FormasVenda[] = {
    {"Korvel_FI_VendeItem", 5, 7, 9, 0, 8, 0, true, {}},
    {"Korvel_FI_VendeItemDepartamento",
     5,
     4,
     7,
     6,
     0,
     9,
     false,
     {"Codigo: ", "Descricao: ", "Aliquota: ", "ValorUnitario: ", "Quantidade: ", "Acrescimo: ", "Desconto: ",
      "IndiceDepartamento: ", "UnidadeMedida: "}},
};

// pArgs holds the export's arguments in their declared order. Code, description and tax code are
// the first three in both forms, which is why they are read by literal position below.
int VendeItemConforme(const TFormaVendaItem& pForma, const std::array<std::string, 9>& pArgs) {
    const std::string nome(pForma.Export);
    // Positions start at 1. Position 0 means "absent" and would index far outside the array, so
    // the optional ones are tested before arg is called.
    auto arg = [&](int pPosicao) -> const std::string& { return pArgs[static_cast<size_t>(pPosicao - 1)]; };
    RegistraExecucao(nome);
    // Only the first label is tested, so a row must have all nine labels or none.
    if (!pForma.Rastros[0].empty())
        for (size_t i = 0; i < pArgs.size(); ++i)
            GravaLogDebug(std::string(pForma.Rastros[i]) + pArgs[i], KindDebug, nome);

    // acrescimo keeps its initial value in the form without a surcharge argument, and the sum
    // below is then the discount alone.
    Currency quantidade, valorUnitario, desconto, acrescimo;
    // Called from just one of two places, before the port test or inside the guard, as the form
    // says. Quantity and unit price use the scale 1000, the adjustments 100.
    auto leNumeros = [&] {
        quantidade = LeNumeroEscalado(arg(pForma.ArgQuantidade), 1000);
        valorUnitario = LeNumeroEscalado(arg(pForma.ArgValorUnitario), 1000);
        desconto = LeNumeroEscalado(arg(pForma.ArgDesconto), 100, true);
        if (pForma.ArgAcrescimo != 0)
            acrescimo = LeNumeroEscalado(arg(pForma.ArgAcrescimo), 100, true);
    };
    if (pForma.NumerosAntesDoTesteDePorta) {
        try {
            leNumeros();
        } catch (const std::exception& e) {
            // ExecutaProtegido has not been entered yet, so the failure has to be recorded by
            // hand.
            RegistraFalha(nome, e.what());
            return 0;
        }
    }
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(nome, [&] {
        if (!pForma.NumerosAntesDoTesteDePorta)
            leNumeros();
        // Only a surcharge larger than the discount turns the direction to "A"; equal values, both
        // zero included, stay "D".
        const bool aumenta = pForma.ArgAcrescimo != 0 && acrescimo > desconto;
        // The printer takes one adjustment. With one side zero the sum is the other: surcharge
        // 2.50 and discount 0 send 2.50 with "A".
        const Currency valor = desconto + acrescimo;
        const std::string tipo = pForma.ArgTipoAjuste != 0 ? arg(pForma.ArgTipoAjuste) : std::string("$");
        const std::string unidade = pForma.ArgUnidade != 0 ? arg(pForma.ArgUnidade) : std::string();
        // Resolved before the sale command, so a number without a programmed rate raises here and
        // no item is sent.
        const std::string aliquota = MapeiaAliquotaECF(arg(3));
        ComponenteECF().VendeItem(arg(1), arg(2), aliquota, quantidade, valorUnitario, valor, unidade, tipo,
                                  aumenta ? "A" : "D", -1);
        return 1;
    });
}

// pNome is the export's own name, so the record tells the two opening forms apart though they send
// the same command.
int AbreCupomCom(const std::string& pNome, const std::string& pDocumento, const std::string& pConsumidor,
                 const std::string& pEndereco) {
    RegistraExecucao(pNome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(pNome, [&] {
        ComponenteECF().AbreCupom(pDocumento, pConsumidor, pEndereco);
        return 1;
    });
}

// Does not use ExecutaProtegido, because a refusal here must answer 0 without being recorded as a
// failure.
int CancelaUltimoCupom(const std::string& pNome) {
    RegistraExecucao(pNome);
    if (!PortaAberta())
        return -5;
    try {
        ComponenteECF().CancelaCupom();
        return 1;
    } catch (const std::exception& e) {
        // only traced: the record keeps its reset
        GravaLogDebug(e.what(), KindDegug, pNome);
    }
    return 0;
}

} // namespace

std::optional<TFiscalPrinterRate> LocalizaAliquotaECF(const std::string& pAliquota) {
    // -1 doubles as the mark for "not a number", so the text "-1" is treated like any other word
    // and finds no rate.
    const int sequencia = StrToIntDef(pAliquota, -1);
    if (sequencia == -1)
        return std::nullopt;
    auto& ecf = ComponenteECF();
    // Loads the list only when it is empty; a list already held is searched as it stands.
    if (ecf.Aliquotas().empty())
        ecf.CarregaAliquotas();
    // The first rate with the sequence wins. It is returned by value, so the result stays valid if
    // the component's list is loaded again.
    for (const auto& aliquota : ecf.Aliquotas())
        if (aliquota.Sequencia == sequencia)
            return aliquota;
    return std::nullopt;
}

// If "2" is the sequence of a rate whose index is "05", the result is "T05"; "FF" is no number and
// comes back as "FF". A negative number also passes unchanged, since only values from 0 up need a
// rate.
std::string MapeiaAliquotaECF(const std::string& pAliquota) {
    const auto encontrada = LocalizaAliquotaECF(pAliquota);
    std::string codigo = pAliquota;
    if (StrToIntDef(pAliquota, -1) >= 0) {
        if (!encontrada)
            throw EFalhaSemResposta("Alíquota não programada!");
        codigo = encontrada->Indice;
    }
    // Tests the code again after the replacement: an index that is not a plain number goes without
    // the "T".
    if (StrToIntDef(codigo, -1) >= 0)
        codigo = "T" + codigo;
    return codigo;
}

int Korvel_FI_AbreCupom(const std::string& pDocumento) {
    return AbreCupomCom("Korvel_FI_AbreCupom", pDocumento, "", "");
}

int Korvel_FI_AbreCupomMFD(const std::string& pDocumento, const std::string& pNome, const std::string& pEndereco) {
    return AbreCupomCom("Korvel_FI_AbreCupomMFD", pDocumento, pNome, pEndereco);
}

// The codes run the other way from the coupon exports around it: here 0 is success, while there 0
// is a failure and 1 success.
int Korvel_IdentificaConsumidor(const std::string& pDocumento, const std::string& pNome, const std::string& pEndereco) {
    if (!PortaAberta())
        return 9;
    try {
        ComponenteECF().IdentificaConsumidor(pDocumento, pNome, pEndereco);
        return 0;
    } catch (const std::exception&) {
        return 8; // any failure, and nothing recorded
    }
}

int Korvel_FI_VendeItem(const std::string& pCodigo, const std::string& pDescricao, const std::string& pAliquota,
                        const std::string& pTipoQuantidade, const std::string& pQuantidade,
                        const std::string& pCasasDecimais, const std::string& pValorUnitario,
                        const std::string& pTipoDesconto, const std::string& pDesconto) {
    // The order of this list is what the positions in FormasVenda[0] refer to: quantity is 5th,
    // unit price 7th, discount type 8th, discount 9th.
    return VendeItemConforme(FormasVenda[0], {pCodigo, pDescricao, pAliquota, pTipoQuantidade, pQuantidade,
                                              pCasasDecimais, pValorUnitario, pTipoDesconto, pDesconto});
}

int Korvel_FI_VendeItemDepartamento(const std::string& pCodigo, const std::string& pDescricao,
                                    const std::string& pAliquota, const std::string& pValorUnitario,
                                    const std::string& pQuantidade, const std::string& pAcrescimo,
                                    const std::string& pDesconto, const std::string& pIndiceDepartamento,
                                    const std::string& pUnidadeMedida) {
    // Here the unit price comes before the quantity, 4th and 5th, and surcharge and discount are
    // 6th and 7th.
    return VendeItemConforme(FormasVenda[1], {pCodigo, pDescricao, pAliquota, pValorUnitario, pQuantidade, pAcrescimo,
                                              pDesconto, pIndiceDepartamento, pUnidadeMedida});
}

int Korvel_FI_AumentaDescricaoItem(const std::string& pTexto) {
    const std::string nome = "Korvel_FI_AumentaDescricaoItem";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(nome, [&] {
        // Traced after the port test, so a call refused with -5 leaves no text in the log.
        GravaLogDebug("Texto: " + pTexto, KindDebug, nome);
        ComponenteECF().AumentaDescricaoItem(pTexto);
        return 1;
    });
}

int Korvel_FI_CancelaItemGenerico(const std::string& pNumeroItem) {
    const std::string nome = "Korvel_FI_CancelaItemGenerico";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(nome, [&] {
        // Text that is not a number becomes item 0 and is still sent; it is not refused here.
        ComponenteECF().CancelaItemVendido(StrToIntDef(pNumeroItem, 0));
        return 1;
    });
}

int Korvel_FI_CancelaItemAnterior() {
    const std::string nome = "Korvel_FI_CancelaItemAnterior";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(nome, [&] {
        auto& ecf = ComponenteECF();
        // The last item's number is asked for at the moment of cancelling, inside the guard, so a
        // failed reading is handled like a refused cancellation.
        ecf.CancelaItemVendido(ecf.NumUltItem());
        return 1;
    });
}

// The sign of pValor carries the direction: negative is a discount, positive a surcharge. The
// arguments are traced before they are checked, so those refused with -2 can be found in the log.
int Korvel_AcrescimoDescontoItemMFD(int pItem, const std::string& pTipo, const std::string& pValor) {
    const std::string nome = "Korvel_AcrescimoDescontoItemMFD";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    GravaLogDebug("Item: " + IntToStr(pItem), KindDebug, nome);
    GravaLogDebug("Tipo: " + pTipo, KindDebug, nome);
    GravaLogDebug("Valor: " + pValor, KindDebug, nome);
    const Currency valor = LeNumeroEscalado(pValor, 100, true);
    // Zero is refused because it has no direction; the type must be exactly "$" or "%".
    if (pItem <= 0 || (pTipo != "$" && pTipo != "%") || valor == Currency())
        return -2;
    return ExecutaProtegido(
        nome,
        [&] {
            const bool desconto = valor < Currency();
            // The printer gets the size and the direction apart: -5.00 goes as 5.00 with "D", 5.00
            // as 5.00 with "A".
            ComponenteECF().DescontoAcrescimoItemAnterior(desconto ? -valor : valor, desconto ? "D" : "A", pTipo,
                                                          pItem);
            return 1;
        },
        0, TRespostaFalha::SemResposta);
}

int Korvel_CancelaAcrescimoDescontoItemMFD(int pItem, const std::string& pTipo) {
    const std::string nome = "Korvel_CancelaAcrescimoDescontoItem";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    GravaLogDebug("Item: " + IntToStr(pItem), KindDebug, nome);
    if (pItem <= 0)
        return -2;
    return ExecutaProtegido(
        nome,
        [&] {
            // "A" in either case goes as received; any other text, empty included, cancels a
            // discount.
            ComponenteECF().CancelaDescontoAcrescimoItem(pItem, SameText(pTipo, "A") ? pTipo : std::string("D"));
            return 1;
        },
        0, TRespostaFalha::SemResposta);
}

int Korvel_FI_CancelaCupom() {
    return CancelaUltimoCupom("Korvel_FI_CancelaCupom");
}

// Sends the same command as Korvel_FI_CancelaCupom; only the name in the record and the trace
// differs.
int Korvel_FI_CancelaCupomMFD() {
    return CancelaUltimoCupom("Korvel_FI_CancelaCupomMFD");
}
