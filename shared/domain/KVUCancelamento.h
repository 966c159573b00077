/*
 * Carries the data of one cancellation, both the document cancelled and the outcome. The
 * constructor creates the customer, operator and bonus, so their fields can be filled at once
 * without a null check. The user and partner inside the new bonus are still null and must be
 * supplied separately.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/domain/KVUBonus.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <memory>
#include <string>

// The data of a cancellation; owns its customer, its operator and its bonus.
class TCancelamento {
public:
    TCancelamento()
        : Participante(std::make_unique<TParceiro>()), Usuario(std::make_unique<TUsuario>()),
          Bonus(std::make_unique<TBonus>(this)) {}
    // The bonus records this object's address as its owner, and a copy would leave it naming the
    // wrong one. Deleting the copy also rules out moving.
    TCancelamento(const TCancelamento&) = delete;
    TCancelamento& operator=(const TCancelamento&) = delete;

    int64_t IdTransacaoCancelada = 0;
    // Empty braces give the enumeration's zero value, so a new object never holds an undefined
    // kind.
    TEnumTipoTransacao TipoDaTransacaoCancelada = TEnumTipoTransacao{};
    TEnumSituacaoCancelamento Situacao = TEnumSituacaoCancelamento{};
    std::string Filial;
    std::string ECF;
    int NumeroInstalacao = 0;
    std::string Serie;
    std::string NumeroNota;
    int CRO = 0;
    Currency Multa;
    std::string Observacao;
    bool AssinaturaOk = false;
    std::unique_ptr<TParceiro> Participante;
    std::unique_ptr<TUsuario> Usuario;
    std::unique_ptr<TBonus> Bonus;
    TEnumCancelamentoSefaz Sefaz = TEnumCancelamentoSefaz{};
    std::string ChaveAutorizacao;
    std::string ProtocoloDeCancelamento;
    TDateTime DataHoraDeCancelamento;
    std::string ChaveAcessoCancelamento;
    int NumeroCFeSATCancelamento = 0;
};
