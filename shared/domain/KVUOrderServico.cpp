/*
 * Derives the unformatted barcode text on a copy, so Barras itself keeps its separators.
 */
#include "shared/domain/KVUOrderServico.h"

#include "platform/rtl/StrUtils.h"

std::string TOrderServico::BarrasSemFormatacao() const {
    std::string s = Barras;
    for (const char* c : {".", ",", "/", "\\", "-"})
        s = StringReplace(s, c, "", rfReplaceAll);
    return s;
}
