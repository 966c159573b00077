#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TContaCorrente;

// A bonus credit or debit; owns its user and partner. Its links to a receivable, a document
// and a current-account entry take only objects of their own class and are not owned, except a voucher
// handed over with AdotaContaCorrente (one loaded with the bonus, which nobody else keeps).
class TBonus {
public:
    explicit TBonus(const void* pOwner = nullptr) : FOwner(pOwner) {}

    const void* Owner() const { return FOwner; }

    std::string Filial;
    std::string Sequenciador;
    std::unique_ptr<TUsuario> Usuario;
    std::unique_ptr<TParceiro> Parceiro;
    TDateTime DataOperacao;
    TDateTime DataInclusao;
    TDateTime DataResgate;

    TKorvelObject* Recebimento() const { return FRecebimento; }
    void SetRecebimento(TKorvelObject* Value);
    TKorvelObject* DocEmitido() const { return FDocEmitido; }
    void SetDocEmitido(TKorvelObject* Value);
    TKorvelObject* ContaCorrente() const { return FContaCorrente; }
    // Links a voucher kept elsewhere (the transaction's); a voucher the bonus held itself goes.
    void SetContaCorrente(TKorvelObject* Value);
    // Links the voucher and keeps it until it is replaced or the bonus goes.
    void AdotaContaCorrente(std::unique_ptr<TContaCorrente> Value);

    Currency Valor;
    std::string Historico;
    TEnumTipoBonus Tipo = TEnumTipoBonus::tbBonusCliente;
    std::string Dummy;
    bool Update = false;

private:
    const void* FOwner;
    TKorvelObject* FRecebimento = nullptr;
    TKorvelObject* FDocEmitido = nullptr;
    TKorvelObject* FContaCorrente = nullptr;
    std::unique_ptr<TKorvelObject> FContaCorrentePropria;
};
