/*
 * Holds one current-account entry as plain data, with a helper that builds a key from branch and
 * sequence. The user, customer, receipt and invoice are plain pointers that must outlive their use
 * here, while the bearer is destroyed with the entry.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUPortador.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

// Names alone are enough, as the entry only holds pointers to these types.
class TRecebimento;
class TDocEmitido;

// An entry of the customer's current account; owns its bearer only.
class TContaCorrente : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Sequen;
    TEnumContaCorrenteStatus Status = TEnumContaCorrenteStatus::ccsAberto;
    TUsuario* Usuario = nullptr;
    TParceiro* Cliente = nullptr;
    TDateTime DataOperacao;
    int TipoCCC = 0;
    Currency Valor;
    std::string Complemento;
    std::string Documento;
    TDateTime DataFiscal;
    std::string NumeroECF;
    TRecebimento* Recebimento = nullptr;
    TEnumContaCorrenteTipoLanc TipoLancamento = TEnumContaCorrenteTipoLanc{};
    std::unique_ptr<TPortador> Portador;
    TDocEmitido* Fatura = nullptr;
    bool Update = false;
};

class TContaCorrenteHelper {
public:
    // Empty when either part is empty.
    static std::string MontaChave(const std::string& pFilial, const std::string& pSequen) {
        // The parts are joined with no separator: "01" and "123" give "01123".
        return pFilial.empty() || pSequen.empty() ? std::string() : pFilial + pSequen;
    }
};
