/*
 * Maps a cheque's situation to a letter and back through one shared table, and takes over bearers
 * handed to the cheque. Each takeover stores the owning pointer first and then points the public
 * plain pointer at the same object, so readers use one field whether or not the cheque owns it.
 */
#include "shared/domain/KVUCheque.h"

#include <array>
#include <string_view>

namespace {

struct TLetraCheque {
    TEnumSituacaoCheque Situacao;
    std::string_view Letra;
};

// Both directions stop at the first match, so each situation and each letter must appear once
// here.
constexpr std::array<TLetraCheque, 12> LetrasCheque{{
    {TEnumSituacaoCheque::scADepositar, "A"},
    {TEnumSituacaoCheque::scCancelado, "X"},
    {TEnumSituacaoCheque::scCobrado, "B"},
    {TEnumSituacaoCheque::scCompensado, "C"},
    {TEnumSituacaoCheque::scCustodiado, "U"},
    {TEnumSituacaoCheque::scDepositado, "D"},
    {TEnumSituacaoCheque::scCustArquivo, "G"},
    {TEnumSituacaoCheque::scDevolvido, "V"},
    {TEnumSituacaoCheque::scIncobravel, "I"},
    {TEnumSituacaoCheque::scPreDescontado, "P"},
    {TEnumSituacaoCheque::screservado, "R"},
    {TEnumSituacaoCheque::scSubstituido, "S"},
}};

} // namespace

std::string TCheque::SituacaoChequeStr() const {
    for (const auto& l : LetrasCheque)
        if (l.Situacao == SituacaoCheque)
            return std::string(l.Letra);
    return std::string();
}

void TCheque::SetSituacaoChequeStr(const std::string& Value) {
    for (const auto& l : LetrasCheque)
        if (Value == l.Letra) {
            SituacaoCheque = l.Situacao;
            return;
        }
}

void TCheque::AssumePortador(std::unique_ptr<TPortador> Value) {
    // The move destroys a bearer owned before, so Portador must be set again right after it. A
    // null Value leaves both pointers null.
    FPortadorProprio = std::move(Value);
    Portador = FPortadorProprio.get();
}

void TCheque::AssumePortadorOriginal(std::unique_ptr<TPortador> Value) {
    FPortadorOriginalProprio = std::move(Value);
    PortadorOriginal = FPortadorOriginalProprio.get();
}
