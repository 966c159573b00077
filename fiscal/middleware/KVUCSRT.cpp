/*
 * Keeps one record per state and deciphers a code only when a document asks for it.
 */
#include "fiscal/middleware/KVUCSRT.h"

#include "shared/json/KVUTextoSessao.h"

std::string TCSRT::CSRTDecrypt() const {
    return DescriptografaTextoSessao(CSRT);
}

void TListaCSRT::Add(std::unique_ptr<TCSRT> pCSRT) {
    if (!pCSRT)
        return;
    // Copied before the move empties pCSRT; replacing a state's record frees the old one, so
    // pointers GetItem gave for it go stale.
    const std::string uf = pCSRT->UF;
    FItens[uf] = std::move(pCSRT);
}

TCSRT* TListaCSRT::GetItem(const std::string& pUF) const {
    auto it = FItens.find(pUF);
    return it == FItens.end() ? nullptr : it->second.get();
}

TCSRTDocumento CSRTDaUF(const TListaCSRT* pLista, const std::string& pUF) {
    if (pLista)
        if (const TCSRT* c = pLista->GetItem(pUF))
            return {c->IdCSRT, c->CSRTDecrypt()};
    return {};
}

bool TListaCSRT::GetItem(const std::string& pUF, TCSRT*& pCSRT) const {
    pCSRT = GetItem(pUF);
    return pCSRT != nullptr;
}
