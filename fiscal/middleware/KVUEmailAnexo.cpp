/*
 * Decodes an attachment's content on demand and keeps lists that may hold both owned and borrowed
 * attachments.
 */
#include "fiscal/middleware/KVUEmailAnexo.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/StrUtils.h"

TStringStream& TEmailAnexo::Conteudo() {
    FConteudo.Clear();
    if (!Trim(Conteudo_Base64).empty())
        FConteudo.WriteString(DecodeBase64(Conteudo_Base64));
    // Rewound so that a reader starts at the first byte, not after the text just written.
    FConteudo.SetPosition(0);
    return FConteudo;
}

void TListaEmailAnexo::Add(std::unique_ptr<TEmailAnexo> pAnexo) {
    // The raw pointer is taken before the move, which leaves pAnexo null.
    FItens.push_back(pAnexo.get());
    FProprios.push_back(std::move(pAnexo));
}

void TListaEmailAnexo::AddReferencia(TEmailAnexo& pAnexo) {
    FItens.push_back(&pAnexo);
}
