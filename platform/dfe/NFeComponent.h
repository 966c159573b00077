#pragma once

#include "platform/dfe/NFeEvents.h"
#include "platform/dfe/NFeNotes.h"
#include "platform/dfe/NFeSettings.h"

#include <memory>
#include <string>

class TACBrNFeDANFEClass;
class TWebServicesNFe;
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
    // The report bound with TACBrNFeDANFEClass::SetACBrNFe; not owned, cleared when the report goes.
    TACBrNFeDANFEClass* DANFE = nullptr;

    // The signer of Configuracoes.Certificados, read again when the file or the password changes. A missing
    // file name or a certificate that does not open raises EDFeError; the password never reaches a message.
    const TXMLSigner& Signer() const;

    // The web services of the state of Configuracoes.WebServices (NF-e 4.00 over SOAP 1.2).
    TWebServicesNFe& WebServices();
    // Sends the notes (batch pLote); printing and zipping are not offered here: pImprimir is ignored and a
    // zipped sending raises. Raises EDFeError as the sending does.
    void Enviar(int pLote, bool pImprimir, bool pSincrono, bool pZipado = false);

private:
    TConfiguracoesNFe FConfiguracoes;
    struct TSignerCache;
    mutable std::unique_ptr<TSignerCache> FSigner;
    std::unique_ptr<TWebServicesNFe> FWebServices;
};
