#pragma once

#include "platform/dfe/NFeModel.h"
#include "platform/dfe/NFeNote.h"

#include <memory>
#include <string>
#include <vector>

class TACBrNFe;

// The notes of the NF-e component, in loading order.
class TNotasFiscais {
public:
    explicit TNotasFiscais(TACBrNFe& owner) : FOwner(owner) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    // 0-based; out of range raises EListError.
    TNotaFiscal& Items(int index) const;
    TNotaFiscal& operator[](int index) const { return Items(index); }
    void Clear() { FItems.clear(); }

    // Adds the note of the text (an NFe or an nfeProc) as it is; a text that does not load raises EDFeError and
    // leaves the collection as it was.
    TNotaFiscal& LoadFromString(std::string text);
    TNotaFiscal& LoadFromFile(const std::string& path);
    // Adds the note written from the model with the component's settings: layout version, accents, the
    // rejection-938 group, the NFC-e QR code (CSC, and the state's QR-code and key-query addresses for the note's
    // environment, from WebServices.ArquivoServicos or the built-in file)
    // and the CSRT hash of infRespTec. The note is not signed.
    TNotaFiscal& Add(const nfe::TNFe& nfe);
    // The note at index becomes the one of the text (its nfeProc after authorisation); a text that does not
    // load raises EDFeError and keeps the note.
    TNotaFiscal& Replace(int index, std::string text);

    // Each note whose own signature does not verify is signed with the component's certificate.
    void Assinar();
    // True when every note's signature verifies; otherwise false, and erros names each note that fails.
    bool VerificarAssinatura(std::string& erros) const;
    // Each note against the schema of the configured layout version (nfe_v4.00.xsd in Arquivos.PathSchemas);
    // a missing schema raises, naming its path. Invalid notes raise one EDFeError naming each note and each
    // error in Geral.FormatoAlerta.
    void Validar() const;

private:
    TACBrNFe& FOwner;
    std::vector<std::unique_ptr<TNotaFiscal>> FItems;
};
