#include "platform/dfe/NFeComponent.h"

#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeDANFE.h"
#include "platform/dfe/NFeWebServices.h"
#include "platform/xml/TXMLSigner.h"

#include <filesystem>
#include <optional>

struct TACBrNFe::TSignerCache {
    std::string Arquivo;
    std::string Senha;
    std::filesystem::file_time_type Modificado;
    std::optional<TXMLSigner> Signer;
};

TACBrNFe::TACBrNFe() = default;
TACBrNFe::~TACBrNFe() {
    if (DANFE)
        DANFE->SetACBrNFe(nullptr);
}

TWebServicesNFe& TACBrNFe::WebServices() {
    if (!FWebServices)
        FWebServices = std::make_unique<TWebServicesNFe>(*this);
    return *FWebServices;
}

void TACBrNFe::Enviar(int pLote, bool /*pImprimir*/, bool pSincrono, bool pZipado) {
    if (pZipado)
        throw EDFeError("Envio compactado não disponível.");
    WebServices().Envia(std::to_string(pLote), pSincrono);
}

const TXMLSigner& TACBrNFe::Signer() const {
    const TDFeCertificateSettings& cert = FConfiguracoes.Certificados;
    if (cert.ArquivoPFX.empty())
        throw EDFeError("Certificado digital não informado (Configuracoes.Certificados.ArquivoPFX).");
    std::error_code ec;
    const auto modificado = std::filesystem::last_write_time(cert.ArquivoPFX, ec);
    if (FSigner && FSigner->Signer && FSigner->Arquivo == cert.ArquivoPFX && FSigner->Senha == cert.Senha &&
        FSigner->Modificado == modificado)
        return *FSigner->Signer;
    FSigner.reset();
    auto cache = std::make_unique<TSignerCache>();
    try {
        cache->Signer.emplace(TXMLSigner::FromPkcs12File(cert.ArquivoPFX, cert.Senha));
    } catch (const EXMLError& e) {
        throw EDFeError("Erro ao carregar o certificado \"" + cert.ArquivoPFX + "\": " + e.Message());
    }
    cache->Arquivo = cert.ArquivoPFX;
    cache->Senha = cert.Senha;
    cache->Modificado = modificado;
    FSigner = std::move(cache);
    return *FSigner->Signer;
}
