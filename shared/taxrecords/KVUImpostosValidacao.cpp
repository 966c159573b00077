/*
 * Keeps one message list per thread and adds the tax engine's messages to it. GetInstance starts a
 * new list, Atual continues the current one, and RegistraErroImpostos is the short way in for
 * errors.
 */
#include "shared/taxrecords/KVUImpostosValidacao.h"

#include "platform/rtl/Format.h"

// The list is created on first use, so callers coming through here can register at once.
TImpostosValidacao& TImpostosValidacao::Atual() {
    thread_local TImpostosValidacao instancia;
    if (!instancia.FLista)
        instancia.InicializaLista();
    return instancia;
}

// Earlier messages of this thread are dropped here. The pointer refers to a thread-local object
// and must not outlive its thread.
TImpostosValidacao* TImpostosValidacao::GetInstance() {
    TImpostosValidacao& v = Atual();
    v.InicializaLista();
    return &v;
}

// Replacing the list destroys the old one, so pointers from MensagemValidacaoList() become
// invalid.
void TImpostosValidacao::InicializaLista() {
    FLista = std::make_unique<TMensagemValidacaoList>();
}

void TImpostosValidacao::RegistraMsg(TEnumTipMsg pTipo, const std::string& pIdentificacao,
                                     const std::string& pMensagem) {
    if (pTipo == tpDebug)
        return;
    FLista->AddNew(pTipo, pIdentificacao, pMensagem);
}

void TImpostosValidacao::RegistraMsg(const TMensagemValidacao& pMensagem) {
    if (pMensagem.Tipo == tpDebug)
        return;
    FLista->Add(std::make_unique<TMensagemValidacao>(pMensagem));
}

void TImpostosValidacao::RegistraMsg(const TMensagemValidacaoList& pLista) {
    FLista->Merge(pLista);
}

bool TImpostosValidacao::TemMensagens() const {
    return FLista && FLista->Count() > 0;
}

std::string TImpostosValidacao::GetMensagens(int pLimiteMensagens) const {
    if (!FLista)
        return std::string();
    return FLista->GetAllMessages(pLimiteMensagens, false);
}

std::string TImpostosValidacao::GetMsgIdentItem(int pItem) {
    return "[ITEM: " + IntToStr(pItem) + "]";
}

void RegistraErroImpostos(const std::string& pMensagem) {
    TImpostosValidacao::Atual().RegistraMsg(tpErro, std::string(), pMensagem);
}
