/*
 * Brings the keys of a bank return to fixed width when they are set; branch "7" becomes "007".
 */
#include "fiscal/documents/KVURetornoBancario.h"

#include "shared/base/KVUFuncoes.h"

void TRetornoBancario::SetFilial(const std::string& Value) {
    FFilial = PreencheEsquerda(Value, U'0', 3);
}

void TRetornoBancario::SetSequen(const std::string& Value) {
    FSequen = PreencheEsquerda(Value, U' ', 10);
}
