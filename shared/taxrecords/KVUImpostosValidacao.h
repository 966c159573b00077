#pragma once

#include "shared/base/KVUMensagemValidacaoList.h"

#include <memory>
#include <string>

// Collector of the tax engine's messages. Each thread has its own, so calculations on
// different threads never mix their messages; records and calculators of one calculation
// register through Atual() on the calculating thread.
class TImpostosValidacao {
public:
    // The thread's collector with a fresh empty list.
    static TImpostosValidacao* GetInstance();
    // The thread's collector as it is.
    static TImpostosValidacao& Atual();

    void InicializaLista();
    void RegistraMsg(TEnumTipMsg pTipo, const std::string& pIdentificacao, const std::string& pMensagem);
    void RegistraMsg(const TMensagemValidacao& pMensagem);
    void RegistraMsg(const TMensagemValidacaoList& pLista);
    bool TemMensagens() const;
    std::string GetMensagens(int pLimiteMensagens) const;
    const TMensagemValidacaoList* MensagemValidacaoList() const { return FLista.get(); }

    static std::string GetMsgIdentItem(int pItem);

private:
    std::unique_ptr<TMensagemValidacaoList> FLista;
};

// An error without identification, as the record setters and checks register them.
void RegistraErroImpostos(const std::string& pMensagem);
