/*
 * Splits a key by position: "00145" gives branch "001" and code "45".
 */
#include "shared/domain/KVUFilialCodigo.h"

#include "platform/rtl/StrUtils.h"

std::string TFilialCodigo::GetFilial() const {
    return Copy(Chave, 1, 3);
}

std::string TFilialCodigo::GetCodigo() const {
    return Copy(Chave, 4, 99);
}
