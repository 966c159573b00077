#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// A bonus credit or debit; owns its user and partner. Its links to a receivable, a document
// and a current-account entry are not owned and take only objects of their own class.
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
    void SetContaCorrente(TKorvelObject* Value);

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
};
