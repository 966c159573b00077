#pragma once

#include "platform/rtl/Streams.h"

#include <memory>
#include <string>
#include <vector>

// One attachment of a queued mail: the file's name (without folder) and its content in Base64.
class TEmailAnexo {
public:
    std::string Conteudo_Base64;
    std::string NomeArquivo;

    // The decoded content: the stream is emptied and, when Conteudo_Base64 is not blank, refilled
    // from it. A text that is not Base64 raises.
    TStringStream& Conteudo();

private:
    TStringStream FConteudo;
};

// The attachments of a mail in their sequence. The reader's lists own their attachments; a list made
// for a new mail only refers to its caller's.
class TListaEmailAnexo {
public:
    int Count() const { return static_cast<int>(FItens.size()); }
    TEmailAnexo* operator[](int i) const { return FItens.at(static_cast<size_t>(i)); }
    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

    // Owned by the list from now on.
    void Add(std::unique_ptr<TEmailAnexo> pAnexo);
    // Left to its owner, who keeps it alive while the list is used.
    void AddReferencia(TEmailAnexo& pAnexo);

private:
    std::vector<TEmailAnexo*> FItens;
    std::vector<std::unique_ptr<TEmailAnexo>> FProprios;
};
