#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUMensagemValidacao.h"

#include <memory>
#include <string>

class TMensagemValidacaoList : public TKorvelList<TMensagemValidacao> {
public:
    // Appends; a null message is ignored and gives -1.
    int Add(std::unique_ptr<TMensagemValidacao> Obj);
    // A new message keyed by GetProximoCodigo, stamped now; not added.
    std::unique_ptr<TMensagemValidacao> New(TEnumTipMsg pTipo, const std::string& pIdentificacao,
                                            const std::string& pMensagem) const;
    // New then Add; the list owns the result.
    TMensagemValidacao* AddNew(TEnumTipMsg pTipo, const std::string& pIdentificacao, const std::string& pMensagem);
    int GetProximoCodigo() const { return Count() + 1; }
    // Appends copies of pList's messages, in their order.
    void Merge(const TMensagemValidacaoList& pList);
    // Errors, then warnings, debug and informative messages, each group after CR LF.
    std::string GetAllMessages(int pLimiteMensagens, bool pExibeTipo) const;
};
