#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>

// Answer and argument formats shared by the exports.

// The value with two decimals as a count of hundredths, zero-filled on the left to the width; a
// longer text is not cut.
std::string FormataCampoValor(Currency pValor, int pLargura);
// The text zero-filled on the left to the width; a longer text is not cut.
std::string CompletaEsquerda(const std::string& pTexto, int pLargura);
// The text left-justified, blank-filled and cut to exactly the width; an empty or blank text gives "".
std::string FormataCampoTexto(const std::string& pTexto, int pLargura);
// A "ddmmyy" text read as the date dd/mm/yy with the system's date settings; raises when unreadable.
TDateTime LeDataDDMMAA(const std::string& pTexto);
// A scaled integer text (hundredths: 100, thousandths: 1000) read with the system's decimal
// separator; an unreadable text raises, or counts as 0 when pZeroQuandoIlegivel.
Currency LeNumeroEscalado(const std::string& pTexto, int pDivisor, bool pZeroQuandoIlegivel = false);
// A plain decimal text ("12,5") or integer text read as it stands; raises when unreadable.
Currency LeNumeroDecimal(const std::string& pTexto);
int LeNumeroInteiro(const std::string& pTexto);
// A plain decimal text; 0 when unreadable.
Currency LeValorDecimal(const std::string& pTexto);
