#pragma once

#include "platform/dfe/NFeEvents.h"
#include "platform/dfe/NFeNotes.h"
#include "platform/dfe/NFeSettings.h"

#include <memory>
#include <string>

class TXMLSigner;

// The NF-e and NFC-e component: its settings, its notes and its events. One component is used by one thread
// at a time.
class TACBrNFe {
public:
    TACBrNFe();
    ~TACBrNFe();
    TACBrNFe(const TACBrNFe&) = delete;
    TACBrNFe& operator=(const TACBrNFe&) = delete;

    TConfiguracoesNFe& Configuracoes() { return FConfiguracoes; }
    const TConfiguracoesNFe& Configuracoes() const { return FConfiguracoes; }

    TNotasFiscais NotasFiscais{*this};
    TEventosNFe EventoNFe;

    // The signer of Configuracoes.Certificados, read again when the file or the password changes. A missing
    // file name or a certificate that does not open raises EDFeError; the password never reaches a message.
    const TXMLSigner& Signer() const;

private:
    TConfiguracoesNFe FConfiguracoes;
    struct TSignerCache;
    mutable std::unique_ptr<TSignerCache> FSigner;
};
