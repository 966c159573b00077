#pragma once

#include "sales/foundation/Servico.h"

#include <functional>
#include <string>

// What the customer screens call of the folders above them (dialogs, DAV), each through its interface.

// The purchase simulation and the CNAE tree (dialogs).
class IDialogosParceiro {
public:
    static constexpr const char* Nome = "IDialogosParceiro";
    virtual ~IDialogosParceiro() = default;
    // The purchase simulation brought up to date after a customer save (its dialog in automatic mode).
    virtual void AtualizaSimulacaoCompra() = 0;
    // The CNAE tree shown, its choice ("CODNAE - NOMNAE") handed to the receiver, which returns false to keep the
    // tree open.
    virtual void ExibeCNAE(std::function<bool(const std::string&)> pReceptor) = 0;
};

// The open DAV screen told of a saved customer (DAV).
class IParceiroDAV {
public:
    static constexpr const char* Nome = "IParceiroDAV";
    virtual ~IParceiroDAV() = default;
    // Branch and code padded to 6; nothing when no DAV screen is open.
    virtual void AtualizaParceiroDAV(const std::string& pFilial, const std::string& pCodigo) = 0;
};

// The grade search in single choice (products).
class IPesquisaGradeParceiro {
public:
    static constexpr const char* Nome = "IPesquisaGradeParceiro";
    virtual ~IPesquisaGradeParceiro() = default;
    // Over the reference (empty: the dialog opens empty); true with the chosen reference in the argument.
    virtual bool PesquisaGrade(std::string& pReferencia) = 0;
};
