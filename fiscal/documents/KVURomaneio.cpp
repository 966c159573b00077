/*
 * Normalises a manifest's sequence; a blank one stays empty, which TRomaneioDAO::PersisteRegistro
 * takes as a new manifest.
 */
#include "fiscal/documents/KVURomaneio.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

void TRomaneio::SetSequen(const std::string& Value) {
    const std::string v = Trim(Value);
    FSequen = v.empty() ? v : PreencheEsquerda(v, U' ', 10);
}
