#pragma once

#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>
#include <string_view>

// The text forms in which values enter a signed row's text; the signing routines digest their
// Windows-1252 bytes. Never the host's locale: dates and numbers use the Brazilian settings.

// Blanks and control characters trimmed at both ends, then only the letters a to z upper-cased.
std::string TextoParaAssinatura(std::string_view pTexto);

// "DD/MM/YYYY HH:MM:SS"; the zero date gives an empty text.
std::string DataHoraParaAssinatura(TDateTime pDataHora);

// The value times 10000 in the shortest general form (15 significant digits): 12.5 gives "125000".
std::string ValorParaAssinatura(double pValor);

// Plain decimal, with "-" when negative.
std::string InteiroParaAssinatura(std::int64_t pValor);

// The access-row text of a KV_UID row: CODUID, USEROS, DATOPE, NOMMAQ, VERBAS, VERSIS, NOMSIS and
// SESSION_ID in their text forms, with no separators.
std::string TextoAcessoAssinatura(int pCodUid, std::string_view pUserOs, TDateTime pDatOpe, std::string_view pNomMaq,
                                  int pVerBas, std::string_view pVerSis, std::string_view pNomSis, int pSessionId);
