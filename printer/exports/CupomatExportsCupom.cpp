// Exports of the fiscal coupon: opening, items, closing, payments and footer.

#include "printer/exports/CupomatCabecalho.h"

#include "printer/CupomatCupom.h"
#include "printer/CupomatFechamento.h"
#include "printer/exports/CupomatExporta.h"

#include "platform/rtl/ExportText.h"

using CText = const char*;

// Passes the coupon calls, from opening through items and payments to the footer, on to the
// routines behind them. Input texts become std::string through ExportArg within the guarded
// lambda, so a failed conversion is handled like a failure in the routine: recorded, then answered
// with 0. Korvel_IdentificaConsumidor is the exception, with a guard of its own. No coupon state
// is kept here, and no order of calls is checked at this level.
int cupomat::Korvel_FI_AbreCupom(CText pDocumento) {
    return Exporta("Korvel_FI_AbreCupom", 0, [&] { return ::Korvel_FI_AbreCupom(ExportArg(pDocumento)); });
}

int cupomat::Korvel_FI_AbreCupomMFD(CText pDocumento, CText pNome, CText pEndereco) {
    return Exporta("Korvel_FI_AbreCupomMFD", 0, [&] {
        return ::Korvel_FI_AbreCupomMFD(ExportArg(pDocumento), ExportArg(pNome), ExportArg(pEndereco));
    });
}

int cupomat::Korvel_IdentificaConsumidor(CText pDocumento, CText pNome, CText pEndereco) {
    // records nothing, whatever fails
    try {
        // The conversions stand inside the try as well, so a text that cannot be converted also
        // ends in the 8 below instead of an exception reaching the caller.
        return ::Korvel_IdentificaConsumidor(ExportArg(pDocumento), ExportArg(pNome), ExportArg(pEndereco));
    } catch (const std::exception&) {
        // This export has its own failure code; the others in this group answer 0.
        return 8;
    }
}

int cupomat::Korvel_FI_VendeItem(CText p1, CText p2, CText p3, CText p4, CText p5, CText p6, CText p7, CText p8,
                                 CText p9) {
    return Exporta("Korvel_FI_VendeItem", 0, [&] {
        // The nine texts are passed by position and all have the same type, so a changed order
        // would still compile. Keep p1 to p9 in sequence.
        return ::Korvel_FI_VendeItem(ExportArg(p1), ExportArg(p2), ExportArg(p3), ExportArg(p4), ExportArg(p5),
                                     ExportArg(p6), ExportArg(p7), ExportArg(p8), ExportArg(p9));
    });
}

int cupomat::Korvel_FI_VendeItemDepartamento(CText p1, CText p2, CText p3, CText p4, CText p5, CText p6, CText p7,
                                             CText p8, CText p9) {
    return Exporta("Korvel_FI_VendeItemDepartamento", 0, [&] {
        return ::Korvel_FI_VendeItemDepartamento(ExportArg(p1), ExportArg(p2), ExportArg(p3), ExportArg(p4),
                                                 ExportArg(p5), ExportArg(p6), ExportArg(p7), ExportArg(p8),
                                                 ExportArg(p9));
    });
}

int cupomat::Korvel_FI_AumentaDescricaoItem(CText pTexto) {
    return Exporta("Korvel_FI_AumentaDescricaoItem", 0,
                   [&] { return ::Korvel_FI_AumentaDescricaoItem(ExportArg(pTexto)); });
}

int cupomat::Korvel_FI_CancelaItemGenerico(CText pNumeroItem) {
    return Exporta("Korvel_FI_CancelaItemGenerico", 0,
                   [&] { return ::Korvel_FI_CancelaItemGenerico(ExportArg(pNumeroItem)); });
}

int cupomat::Korvel_FI_CancelaItemAnterior() {
    return Exporta("Korvel_FI_CancelaItemAnterior", 0, [] { return ::Korvel_FI_CancelaItemAnterior(); });
}

int cupomat::Korvel_AcrescimoDescontoItemMFD(int pItem, CText pTipo, CText pValor) {
    // pItem is already a number and needs no conversion, unlike the item number of
    // Korvel_FI_CancelaItemGenerico, which arrives as text.
    return Exporta("Korvel_AcrescimoDescontoItemMFD", 0,
                   [&] { return ::Korvel_AcrescimoDescontoItemMFD(pItem, ExportArg(pTipo), ExportArg(pValor)); });
}

int cupomat::Korvel_CancelaAcrescimoDescontoItemMFD(int pItem, CText pTipo) {
    // The recorded name lacks the MFD ending of the export, so look for the shorter form when
    // tracing a failure.
    return Exporta("Korvel_CancelaAcrescimoDescontoItem", 0,
                   [&] { return ::Korvel_CancelaAcrescimoDescontoItemMFD(pItem, ExportArg(pTipo)); });
}

int cupomat::Korvel_FI_CancelaCupom() {
    return Exporta("Korvel_FI_CancelaCupom", 0, [] { return ::Korvel_FI_CancelaCupom(); });
}

int cupomat::Korvel_FI_CancelaCupomMFD(CText, CText, CText) {
    // The three texts are ignored and the routine takes no arguments, so whatever the caller
    // passes has no effect.
    return Exporta("Korvel_FI_CancelaCupomMFD", 0, [] { return ::Korvel_FI_CancelaCupomMFD(); });
}

int cupomat::Korvel_FI_SubTotal(char* pSubTotal) {
    return Exporta("Korvel_FI_SubTotal", 0, [&] { return ::Korvel_FI_SubTotal(pSubTotal); });
}

int cupomat::Korvel_FI_IniciaFechamentoCupom(CText pFlag, CText pTipo, CText pValor) {
    return Exporta("Korvel_FI_IniciaFechamentoCupom", 0, [&] {
        return ::Korvel_FI_IniciaFechamentoCupom(ExportArg(pFlag), ExportArg(pTipo), ExportArg(pValor));
    });
}

int cupomat::Korvel_FI_IniciaFechamentoCupomMFD(CText pFlag, CText pTipo, CText pAcrescimo, CText pDesconto) {
    // Surcharge and discount travel as two separate texts here, where
    // Korvel_FI_IniciaFechamentoCupom has a single value.
    return Exporta("Korvel_FI_IniciaFechamentoCupomMFD", 0, [&] {
        return ::Korvel_FI_IniciaFechamentoCupomMFD(ExportArg(pFlag), ExportArg(pTipo), ExportArg(pAcrescimo),
                                                    ExportArg(pDesconto));
    });
}

int cupomat::Korvel_FI_EfetuaFormaPagamento(CText pForma, CText pValor) {
    return Exporta("Korvel_FI_EfetuaFormaPagamento", 0,
                   [&] { return ::Korvel_FI_EfetuaFormaPagamento(ExportArg(pForma), ExportArg(pValor)); });
}

// The last two texts are dropped; just the payment method and its value reach the routine.
int cupomat::Korvel_FI_EfetuaFormaPagamentoMFD(CText pForma, CText pValor, CText, CText) {
    return Exporta("Korvel_FI_EfetuaFormaPagamentoMFD", 0,
                   [&] { return ::Korvel_FI_EfetuaFormaPagamentoMFD(ExportArg(pForma), ExportArg(pValor)); });
}

int cupomat::Korvel_FI_EfetuaFormaPagamentoImpAntiga(CText pForma, CText pValor) {
    return Exporta("Korvel_FI_EfetuaFormaPagamentoImpAntiga", 0,
                   [&] { return ::Korvel_FI_EfetuaFormaPagamentoImpAntiga(ExportArg(pForma), ExportArg(pValor)); });
}

int cupomat::Korvel_FI_TerminaFechamentoCupom(CText pMensagem) {
    return Exporta("Korvel_FI_TerminaFechamentoCupom", 0,
                   [&] { return ::Korvel_FI_TerminaFechamentoCupom(ExportArg(pMensagem)); });
}

int cupomat::Korvel_FI_InfoRodapeCupom(CText p1, CText p2, CText p3, CText p4, CText p5, CText p6, CText p7, CText p8,
                                       CText p9, CText p10, CText p11, CText p12, CText p13, CText p14, CText p15,
                                       CText p16, CText p17, CText p18, CText p19, CText p20, CText p21) {
    return Exporta("Korvel_FI_InfoRodapeCupom", 0, [&] {
        // Gathers the separate parameters so that one loop can convert them: p1 lands in
        // argumentos[0] and p21 in argumentos[20].
        const CText textos[] = {p1,  p2,  p3,  p4,  p5,  p6,  p7,  p8,  p9,  p10, p11,
                                p12, p13, p14, p15, p16, p17, p18, p19, p20, p21};
        std::array<std::string, 21> argumentos;
        // The bound comes from argumentos, yet the index also reads textos, so both must keep 21
        // entries. A conversion that throws leaves the loop before the routine is called, so no
        // partly filled footer is sent.
        for (size_t i = 0; i < argumentos.size(); ++i)
            argumentos[i] = ExportArg(textos[i]);
        return ::Korvel_FI_InfoRodapeCupom(argumentos);
    });
}
