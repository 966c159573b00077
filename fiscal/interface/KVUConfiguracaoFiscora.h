#pragma once

#include <string>

// The library's settings file: "fiscora.ini" beside the library, or the file that the environment
// variable KORVEL_FISCORA_SETTINGS names. Read on first use, never at load; a missing file or key
// gives the default.
constexpr const char* VariavelConfiguracaoFiscora = "KORVEL_FISCORA_SETTINGS";

std::string CaminhoConfiguracaoFiscora();

// [NFe] TentativasRetorno and PausaRetornoMs: how often and how far apart the emitter's answers are
// looked for (30 and 3000 unless set).
int TentativasRetornoNFe();
int PausaRetornoNFeMs();

// Forgets the file read so that the next call reads it again (tests switch files).
void RecarregaConfiguracaoFiscora();
