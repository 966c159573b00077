/*
 * Turns caller texts into numbers and dates and values into fixed-width fields, the readers
 * differing in whether an unreadable text raises EConvertError or counts as 0.
 */
#include "printer/CupomatFormatos.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

// The mask forces two decimals, so dropping the separator leaves hundredths: 12.5 becomes "12,50",
// then "1250", then "00001250" at width 8.
std::string FormataCampoValor(Currency pValor, int pLargura) {
    const std::string texto =
        StringReplace(FormatCurr("0.00", pValor), std::string(1, FormatSettings.DecimalSeparator), "", rfReplaceAll);
    return CompletaEsquerda(texto, pLargura);
}

std::string CompletaEsquerda(const std::string& pTexto, int pLargura) {
    return PadLeft(pTexto, pLargura, U'0');
}

// The cut comes before the fill, so both long and short texts end at the width: "ABC" at width 5
// gets two blanks.
std::string FormataCampoTexto(const std::string& pTexto, int pLargura) {
    if (Trim(pTexto).empty())
        return {};
    return PadRight(Copy(pTexto, 1, pLargura), pLargura);
}

// "050324" becomes "05/03/24" before it is parsed, so the date settings must expect the day first
// and "/" between the parts.
TDateTime LeDataDDMMAA(const std::string& pTexto) {
    const std::string texto = Copy(pTexto, 1, 2) + "/" + Copy(pTexto, 3, 2) + "/" + Copy(pTexto, 5, 2);
    TDateTime data;
    if (!TryStrToDate(texto, data))
        throw EConvertError(Format("'%s' não é uma data válida", pTexto));
    return data;
}

Currency LeNumeroEscalado(const std::string& pTexto, int pDivisor, bool pZeroQuandoIlegivel) {
    Currency valor;
    if (!TryStrToCurr(Trim(pTexto), valor)) {
        if (pZeroQuandoIlegivel)
            return Currency();
        throw EConvertError(Format("'%s' não é um número válido", pTexto));
    }
    // "1250" gives 12.50 with divisor 100 and 1.25 with 1000.
    return valor / Currency(pDivisor);
}

Currency LeNumeroDecimal(const std::string& pTexto) {
    Currency valor;
    if (!TryStrToCurr(Trim(pTexto), valor))
        throw EConvertError(Format("'%s' não é um número válido", pTexto));
    return valor;
}

int LeNumeroInteiro(const std::string& pTexto) {
    int valor = 0;
    if (!TryStrToInt(Trim(pTexto), valor))
        throw EConvertError(Format("'%s' não é um número inteiro válido", pTexto));
    return valor;
}

// For callers that prefer a zero amount to a failure; LeNumeroDecimal is the one that raises.
Currency LeValorDecimal(const std::string& pTexto) {
    Currency valor;
    return TryStrToCurr(Trim(pTexto), valor) ? valor : Currency();
}
