#pragma once

#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "platform/db/TDbConnection.h"

// Settings of the library's settings file, read on first use, never at load; a missing file or key
// gives the default.

// [NFe] TentativasRetorno and PausaRetornoMs: how often and how far apart the emitter's answers are
// looked for (30 and 3000 unless set).
int TentativasRetornoNFe();
int PausaRetornoNFeMs();

// [BancoDados]: the waits of every connection the library opens. TempoConexao (seconds to connect, 10),
// KeepAlive (1 on, 0 off; 1), KeepAliveOcioso (30), KeepAliveIntervalo (10), KeepAliveTentativas (3) and
// TempoComando (the server's statement time-out in seconds, 120; 0 leaves the server's own). A negative
// value keeps the default.
TDbWaits EsperasBancoFiscora();

// Forgets the file read so that the next call reads it again (tests switch files).
void RecarregaConfiguracaoFiscora();
