/*
 * Runs the set-up calls one after another without checking any result; an exception from one
 * leaves the later ones undone.
 */
#include "fiscal/middleware/KVUInicializacaoBiblioteca.h"

#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Paths.h"
#include "shared/log/KVUKorvelLog.h"
#include "shared/system/KVUArquivosChave.h"
#include "shared/system/KVUIdentidadePrograma.h"
#include "shared/system/KVUSobreLojane.h"

void IniciaBibliotecaFiscora() {
    DefineIdentidadePrograma(IdentidadeFiscora());
    DefineArquivosChave(ExecutableDirectory());
    TSobreLojane::GetSobreLojane();
    GetMiddleware();
    UsaSenhaMiddlewareFiscora();
    TravaImpressaoDocumentos();
    TravaImpressaoPDF();
    // Comes last, so this level is the one in force on return.
    SetNivelLog(nlNenhum);
}
