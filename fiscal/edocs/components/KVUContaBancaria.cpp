/*
 * Keeps the bank code at a fixed minimum width and supplies a usable account digit; a bank code of
 * " 1 " is stored as "001".
 */
#include "fiscal/edocs/components/KVUContaBancaria.h"

#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

TContaBancaria::TContaBancaria(const std::string& pChave) : TKorvelObject(pChave) {}

void TContaBancaria::SetCodigoBanco(const std::string& Value) {
    FCodigoBanco = PreencheEsquerda(Trim(Value), U'0', 3);
}

std::string TContaBancaria::DigitoContaCorrenteCalc() const {
    return Trim(DigitoContaCorrente) == "X" ? "0" : DigitoContaCorrente;
}
