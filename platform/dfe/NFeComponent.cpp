/*
 * Holds the component's certificate signer, its web services and its link to the report. Signer()
 * answers from the component's own copy while file name, password and write time all match the
 * settings; otherwise it asks a cache shared by the whole process, which opens the PKCS #12 file
 * only when it has no match. The services are built at first use, and Enviar hands the batch over
 * to them.
 */
#include "platform/dfe/NFeComponent.h"

#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeDANFE.h"
#include "platform/dfe/NFeWebServices.h"
#include "platform/xml/TXMLSigner.h"

#include <openssl/evp.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

struct TACBrNFe::TSignerCache {
    std::string Arquivo;
    std::string Senha;
    std::filesystem::file_time_type Modificado;
    std::shared_ptr<const TXMLSigner> Signer;
};

namespace {

// The certificate read once per process: opening a PKCS #12 file costs more than signing a note, and every
// component of the process signs with the same few files. A file written again is read again.
// The password enters the key only as its digest: the kept copies hold no secret in the clear.
std::shared_ptr<const TXMLSigner> SignerDoArquivo(const std::string& pArquivo, const std::string& pSenha,
                                                  std::filesystem::file_time_type pModificado) {
    using TChave = std::tuple<std::string, std::string, std::filesystem::file_time_type>;
    static std::mutex mutex;
    // Shared by all threads, hence the mutex; with the write time in the key, a rewritten file
    // misses its old entry.
    static std::map<TChave, std::shared_ptr<const TXMLSigner>> lidos;
    std::string resumo(EVP_MAX_MD_SIZE, '\0');
    unsigned int tamanho = 0;
    EVP_Digest(pSenha.data(), pSenha.size(), reinterpret_cast<unsigned char*>(resumo.data()), &tamanho, EVP_sha256(),
               nullptr);
    resumo.resize(tamanho);
    TChave chave{pArquivo, std::move(resumo), pModificado};
    // Held through the file read too: a second thread wanting the same certificate waits and then
    // finds the entry.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = lidos.find(chave); it != lidos.end())
        return it->second;
    auto signer = std::make_shared<const TXMLSigner>(TXMLSigner::FromPkcs12File(pArquivo, pSenha));
    // At most one entry stays for a file name; a signer dropped here lives on in the components
    // that still share it.
    std::erase_if(lidos, [&](const auto& l) { return std::get<0>(l.first) == pArquivo; });
    lidos.emplace(std::move(chave), signer);
    return signer;
}

} // namespace

TACBrNFe::TACBrNFe() = default;
// Unbinding through the report clears both ends, so a report that outlives the component keeps no
// dangling pointer.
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
    // The error_code form does not raise for a missing file, which is left for the read below to
    // report.
    const auto modificado = std::filesystem::last_write_time(cert.ArquivoPFX, ec);
    if (FSigner && FSigner->Signer && FSigner->Arquivo == cert.ArquivoPFX && FSigner->Senha == cert.Senha &&
        FSigner->Modificado == modificado)
        return *FSigner->Signer;
    // Dropped before the load, so a failed one leaves no old signer behind; references handed out
    // earlier may end here.
    FSigner.reset();
    auto cache = std::make_unique<TSignerCache>();
    try {
        cache->Signer = SignerDoArquivo(cert.ArquivoPFX, cert.Senha, modificado);
    } catch (const EXMLError& e) {
        throw EDFeError("Erro ao carregar o certificado \"" + cert.ArquivoPFX + "\": " + e.Message());
    }
    cache->Arquivo = cert.ArquivoPFX;
    cache->Senha = cert.Senha;
    cache->Modificado = modificado;
    FSigner = std::move(cache);
    return *FSigner->Signer;
}
