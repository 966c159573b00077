/*
 * Stores a rejection reason, cutting longer text to fit its column.
 */
#include "fiscal/documents/KVUImpRegistro.h"

#include "platform/rtl/StrUtils.h"

void TImpRegistro::SetMotivoRejeicao(const std::string& pMotivo) {
    FMotivoRejeicao = Copy(pMotivo, 1, 255);
}
