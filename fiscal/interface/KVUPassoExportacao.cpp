/*
 * Logs before throwing, because Exportacao only returns the text.
 */
#include "fiscal/interface/KVUPassoExportacao.h"

#include "shared/log/KVUKorvelLog.h"

void FalhaExportacao(const std::string& pTexto) {
    RegistraLog(pTexto, nlErro);
    throw EFalhaExportacao(pTexto);
}
