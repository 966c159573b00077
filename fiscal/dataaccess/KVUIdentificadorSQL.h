#pragma once

#include "shared/base/KVUKorvelException.h"

#include <string>

// Table, column and sequence names that a statement is written with: a letter or "_", then letters, digits and
// "_", at most 63 characters. Anything else is refused before it reaches the text.
inline const std::string& IdentificadorSQL(const std::string& pNome) {
    bool valido = !pNome.empty() && pNome.size() <= 63;
    for (size_t i = 0; valido && i < pNome.size(); ++i) {
        const char c = pNome[i];
        const bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        valido = letra || (i > 0 && c >= '0' && c <= '9');
    }
    if (!valido)
        throw TKorvelException("Nome de tabela ou coluna inválido: \"" + pNome + "\".");
    return pNome;
}
