// Exports of the fiscal coupon: opening, items, closing, payments and footer.

#include "printer/CupomatCupom.h"
#include "printer/CupomatFechamento.h"
#include "printer/exports/CupomatExporta.h"

#include "platform/rtl/Export.h"
#include "platform/rtl/ExportText.h"

using CText = const char*;

extern "C" {
KORVEL_EXPORT int ExportAbreCupom(CText) __asm__("Korvel_FI_AbreCupom");
KORVEL_EXPORT int ExportAbreCupomMFD(CText, CText, CText) __asm__("Korvel_FI_AbreCupomMFD");
KORVEL_EXPORT int ExportIdentificaConsumidor(CText, CText, CText) __asm__("Korvel_IdentificaConsumidor");
KORVEL_EXPORT int ExportVendeItem(CText, CText, CText, CText, CText, CText, CText, CText,
                                  CText) __asm__("Korvel_FI_VendeItem");
KORVEL_EXPORT int ExportVendeItemDepartamento(CText, CText, CText, CText, CText, CText, CText, CText,
                                              CText) __asm__("Korvel_FI_VendeItemDepartamento");
KORVEL_EXPORT int ExportAumentaDescricaoItem(CText) __asm__("Korvel_FI_AumentaDescricaoItem");
KORVEL_EXPORT int ExportCancelaItemGenerico(CText) __asm__("Korvel_FI_CancelaItemGenerico");
KORVEL_EXPORT int ExportCancelaItemAnterior() __asm__("Korvel_FI_CancelaItemAnterior");
KORVEL_EXPORT int ExportAcrescimoDescontoItemMFD(int, CText, CText) __asm__("Korvel_AcrescimoDescontoItemMFD");
KORVEL_EXPORT int ExportCancelaAcrescimoDescontoItemMFD(int, CText) __asm__("Korvel_CancelaAcrescimoDescontoItemMFD");
KORVEL_EXPORT int ExportCancelaCupom() __asm__("Korvel_FI_CancelaCupom");
KORVEL_EXPORT int ExportCancelaCupomMFD(CText, CText, CText) __asm__("Korvel_FI_CancelaCupomMFD");
KORVEL_EXPORT int ExportSubTotal(char*) __asm__("Korvel_FI_SubTotal");
KORVEL_EXPORT int ExportIniciaFechamentoCupom(CText, CText, CText) __asm__("Korvel_FI_IniciaFechamentoCupom");
KORVEL_EXPORT int ExportIniciaFechamentoCupomMFD(CText, CText, CText,
                                                 CText) __asm__("Korvel_FI_IniciaFechamentoCupomMFD");
KORVEL_EXPORT int ExportEfetuaFormaPagamento(CText, CText) __asm__("Korvel_FI_EfetuaFormaPagamento");
KORVEL_EXPORT int ExportEfetuaFormaPagamentoMFD(CText, CText, CText,
                                                CText) __asm__("Korvel_FI_EfetuaFormaPagamentoMFD");
KORVEL_EXPORT int ExportEfetuaFormaPagamentoImpAntiga(CText, CText) __asm__("Korvel_FI_EfetuaFormaPagamentoImpAntiga");
KORVEL_EXPORT int ExportTerminaFechamentoCupom(CText) __asm__("Korvel_FI_TerminaFechamentoCupom");
KORVEL_EXPORT int ExportInfoRodapeCupom(CText, CText, CText, CText, CText, CText, CText, CText, CText, CText, CText,
                                        CText, CText, CText, CText, CText, CText, CText, CText, CText,
                                        CText) __asm__("Korvel_FI_InfoRodapeCupom");
}

int ExportAbreCupom(CText pDocumento) {
    return Exporta("Korvel_FI_AbreCupom", 0, [&] { return Korvel_FI_AbreCupom(ExportArg(pDocumento)); });
}

int ExportAbreCupomMFD(CText pDocumento, CText pNome, CText pEndereco) {
    return Exporta("Korvel_FI_AbreCupomMFD", 0, [&] {
        return Korvel_FI_AbreCupomMFD(ExportArg(pDocumento), ExportArg(pNome), ExportArg(pEndereco));
    });
}

int ExportIdentificaConsumidor(CText pDocumento, CText pNome, CText pEndereco) {
    // records nothing, whatever fails
    try {
        return Korvel_IdentificaConsumidor(ExportArg(pDocumento), ExportArg(pNome), ExportArg(pEndereco));
    } catch (const std::exception&) {
        return 8;
    }
}

int ExportVendeItem(CText p1, CText p2, CText p3, CText p4, CText p5, CText p6, CText p7, CText p8, CText p9) {
    return Exporta("Korvel_FI_VendeItem", 0, [&] {
        return Korvel_FI_VendeItem(ExportArg(p1), ExportArg(p2), ExportArg(p3), ExportArg(p4), ExportArg(p5),
                                   ExportArg(p6), ExportArg(p7), ExportArg(p8), ExportArg(p9));
    });
}

int ExportVendeItemDepartamento(CText p1, CText p2, CText p3, CText p4, CText p5, CText p6, CText p7, CText p8,
                                CText p9) {
    return Exporta("Korvel_FI_VendeItemDepartamento", 0, [&] {
        return Korvel_FI_VendeItemDepartamento(ExportArg(p1), ExportArg(p2), ExportArg(p3), ExportArg(p4),
                                               ExportArg(p5), ExportArg(p6), ExportArg(p7), ExportArg(p8),
                                               ExportArg(p9));
    });
}

int ExportAumentaDescricaoItem(CText pTexto) {
    return Exporta("Korvel_FI_AumentaDescricaoItem", 0,
                   [&] { return Korvel_FI_AumentaDescricaoItem(ExportArg(pTexto)); });
}

int ExportCancelaItemGenerico(CText pNumeroItem) {
    return Exporta("Korvel_FI_CancelaItemGenerico", 0,
                   [&] { return Korvel_FI_CancelaItemGenerico(ExportArg(pNumeroItem)); });
}

int ExportCancelaItemAnterior() {
    return Exporta("Korvel_FI_CancelaItemAnterior", 0, [] { return Korvel_FI_CancelaItemAnterior(); });
}

int ExportAcrescimoDescontoItemMFD(int pItem, CText pTipo, CText pValor) {
    return Exporta("Korvel_AcrescimoDescontoItemMFD", 0,
                   [&] { return Korvel_AcrescimoDescontoItemMFD(pItem, ExportArg(pTipo), ExportArg(pValor)); });
}

int ExportCancelaAcrescimoDescontoItemMFD(int pItem, CText pTipo) {
    return Exporta("Korvel_CancelaAcrescimoDescontoItem", 0,
                   [&] { return Korvel_CancelaAcrescimoDescontoItemMFD(pItem, ExportArg(pTipo)); });
}

int ExportCancelaCupom() {
    return Exporta("Korvel_FI_CancelaCupom", 0, [] { return Korvel_FI_CancelaCupom(); });
}

int ExportCancelaCupomMFD(CText, CText, CText) {
    return Exporta("Korvel_FI_CancelaCupomMFD", 0, [] { return Korvel_FI_CancelaCupomMFD(); });
}

int ExportSubTotal(char* pSubTotal) {
    return Exporta("Korvel_FI_SubTotal", 0, [&] { return Korvel_FI_SubTotal(pSubTotal); });
}

int ExportIniciaFechamentoCupom(CText pFlag, CText pTipo, CText pValor) {
    return Exporta("Korvel_FI_IniciaFechamentoCupom", 0, [&] {
        return Korvel_FI_IniciaFechamentoCupom(ExportArg(pFlag), ExportArg(pTipo), ExportArg(pValor));
    });
}

int ExportIniciaFechamentoCupomMFD(CText pFlag, CText pTipo, CText pAcrescimo, CText pDesconto) {
    return Exporta("Korvel_FI_IniciaFechamentoCupomMFD", 0, [&] {
        return Korvel_FI_IniciaFechamentoCupomMFD(ExportArg(pFlag), ExportArg(pTipo), ExportArg(pAcrescimo),
                                                  ExportArg(pDesconto));
    });
}

int ExportEfetuaFormaPagamento(CText pForma, CText pValor) {
    return Exporta("Korvel_FI_EfetuaFormaPagamento", 0,
                   [&] { return Korvel_FI_EfetuaFormaPagamento(ExportArg(pForma), ExportArg(pValor)); });
}

int ExportEfetuaFormaPagamentoMFD(CText pForma, CText pValor, CText, CText) {
    return Exporta("Korvel_FI_EfetuaFormaPagamentoMFD", 0,
                   [&] { return Korvel_FI_EfetuaFormaPagamentoMFD(ExportArg(pForma), ExportArg(pValor)); });
}

int ExportEfetuaFormaPagamentoImpAntiga(CText pForma, CText pValor) {
    return Exporta("Korvel_FI_EfetuaFormaPagamentoImpAntiga", 0,
                   [&] { return Korvel_FI_EfetuaFormaPagamentoImpAntiga(ExportArg(pForma), ExportArg(pValor)); });
}

int ExportTerminaFechamentoCupom(CText pMensagem) {
    return Exporta("Korvel_FI_TerminaFechamentoCupom", 0,
                   [&] { return Korvel_FI_TerminaFechamentoCupom(ExportArg(pMensagem)); });
}

int ExportInfoRodapeCupom(CText p1, CText p2, CText p3, CText p4, CText p5, CText p6, CText p7, CText p8, CText p9,
                          CText p10, CText p11, CText p12, CText p13, CText p14, CText p15, CText p16, CText p17,
                          CText p18, CText p19, CText p20, CText p21) {
    return Exporta("Korvel_FI_InfoRodapeCupom", 0, [&] {
        const CText textos[] = {p1,  p2,  p3,  p4,  p5,  p6,  p7,  p8,  p9,  p10, p11,
                                p12, p13, p14, p15, p16, p17, p18, p19, p20, p21};
        std::array<std::string, 21> argumentos;
        for (size_t i = 0; i < argumentos.size(); ++i)
            argumentos[i] = ExportArg(textos[i]);
        return Korvel_FI_InfoRodapeCupom(argumentos);
    });
}
