#pragma once

#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"

// Settings of the library's settings file, read on first use, never at load; a missing file or key
// gives the default.

// [NFe] TentativasRetorno and PausaRetornoMs: how often and how far apart the emitter's answers are
// looked for (30 and 3000 unless set).
int TentativasRetornoNFe();
int PausaRetornoNFeMs();

// Forgets the file read so that the next call reads it again (tests switch files).
void RecarregaConfiguracaoFiscora();
