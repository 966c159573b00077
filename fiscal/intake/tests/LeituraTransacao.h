#pragma once

#include "fiscal/intake/KVUXMLTransacoes.h"
#include "platform/rtl/Exception.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUTransacao.h"

#include <string>

// A transaction of the checkout's document made of the given markup of its children, with its record.
struct TLeituraTransacao {
    TXMLDocument Doc;
    TTransacao Transacao;

    explicit TLeituraTransacao(const std::string& filhos)
        : Doc(TXMLDocument::Parse("<Transacoes><Transacao Id=\"1\">" + filhos + "</Transacao></Transacoes>")) {}

    IXMLTransacaoType* Xml() { return GetTransacoes(Doc)->Transacao()->Items(0); }
    IXMLOperacaoType* Operacao() { return Xml()->Operacao(); }
};

inline Currency C(const char* texto) {
    return TextoPontoParaCurr(texto);
}

// The message of what the work raised, "" when it raised nothing.
template <class F> std::string Erro(F work) {
    try {
        work();
        return "";
    } catch (const Exception& e) {
        return e.what();
    }
}
