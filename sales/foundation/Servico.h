#pragma once

#include "platform/rtl/Exception.h"

#include <string>

// One implementation per interface that a lower folder calls and a higher one implements. The interface names
// itself in `static constexpr const char* Nome`; the composition root registers the implementations before the
// program starts and checks that none is missing. The registrant keeps ownership.
template <class I> class TServico {
public:
    static void Registra(I* pImplementacao) { Atual() = pImplementacao; }
    static bool Registrado() { return Atual() != nullptr; }
    static I& Obtem() {
        if (!Atual())
            throw Exception(std::string("Serviço não registrado: ") + I::Nome);
        return *Atual();
    }

private:
    static I*& Atual() {
        static I* atual = nullptr;
        return atual;
    }
};

template <class I> void Registra(I& pImplementacao) {
    TServico<I>::Registra(&pImplementacao);
}
template <class I> void Desregistra() {
    TServico<I>::Registra(nullptr);
}
template <class I> bool Registrado() {
    return TServico<I>::Registrado();
}
// The registered implementation; none raises "Serviço não registrado: " + the interface's name.
template <class I> I& Servico() {
    return TServico<I>::Obtem();
}
