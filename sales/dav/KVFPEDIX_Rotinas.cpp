// Small routines of the DAV screen that the other areas call.
#include "sales/dav/KVFPEDIX.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

std::string TfrmPedix::FormataNumPed(const std::string& Texto) {
    // A longer text is not cut before the first two characters are dropped.
    const std::string dez = PreencheEsquerda(Trim(Texto), U'0', 10);
    return PreencheEsquerda(Copy(dez, 3, 10), U'0', 8);
}
