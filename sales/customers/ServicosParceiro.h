#pragma once

#include "platform/rtl/Exception.h"

#include <functional>
#include <string>

// What the customer screens call of the folders above them (dialogs, DAV); each registers its implementation at
// start-up. A service that was not registered raises an error naming it.
struct TServicosParceiro {
    // The purchase simulation brought up to date after a customer save (its dialog in automatic mode).
    std::function<void()> AtualizaSimulacaoCompra;
    // The open DAV screen told of the saved customer (branch, code padded to 6); nothing when none is open.
    std::function<void(const std::string&, const std::string&)> AtualizaParceiroDAV;
    // The CNAE tree shown, its choice ("CODNAE - NOMNAE") handed to the receiver, which returns false to keep the
    // tree open.
    std::function<void(std::function<bool(const std::string&)>)> ExibeCNAE;
    // The grade search in single choice over the reference (empty: the dialog opens empty); true with the chosen
    // reference in the argument.
    std::function<bool(std::string&)> PesquisaGrade;
};

TServicosParceiro& ServicosParceiro();

// The registered service, or the error that names it when none is.
template <class F> const F& ServicoParceiro(const F& pServico, const char* pNome) {
    if (!pServico)
        throw Exception(std::string("Operação ainda não disponível: ") + pNome);
    return pServico;
}
