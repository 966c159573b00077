/*
 * Sets the links of a bonus, checking the class of the object before the field changes, so a
 * refused call leaves the old link in place. Null passes the check and clears the link. For the
 * current-account entry, a plain pointer and an optional owning pointer are kept in step.
 */
#include "shared/domain/KVUBonus.h"

#include "platform/rtl/Exception.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVURecebimento.h"

void TBonus::SetRecebimento(TKorvelObject* Value) {
    if (Value && !dynamic_cast<TRecebimento*>(Value))
        throw Exception("Recebimento do bônus não é um objeto do tipo TRecebimento.");
    FRecebimento = Value;
}

void TBonus::SetDocEmitido(TKorvelObject* Value) {
    if (Value && !dynamic_cast<TDocEmitido*>(Value))
        throw Exception("Documento do bônus não é um objeto do tipo TDocEmitido.");
    FDocEmitido = Value;
}

void TBonus::SetContaCorrente(TKorvelObject* Value) {
    if (Value && !dynamic_cast<TContaCorrente*>(Value))
        throw Exception("Conta Corrente do bônus não é um objeto do tipo TContaCorrente.");
    FContaCorrente = Value;
    // Linking the voucher the bonus already owns must not free it, or FContaCorrente would point
    // to a destroyed object.
    if (Value != FContaCorrentePropria.get())
        FContaCorrentePropria.reset();
}

void TBonus::AdotaContaCorrente(std::unique_ptr<TContaCorrente> Value) {
    // The address is taken before the move, since Value is null afterwards.
    FContaCorrente = Value.get();
    FContaCorrentePropria = std::move(Value);
}
