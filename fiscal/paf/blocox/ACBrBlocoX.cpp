/*
 * Builds and holds the parts of the Bloco X component and signs its XML. The two documents are
 * given a pointer to the component, through which they reach the identification parts and
 * AssinarXML. Addresses and web-service requests are created when first asked for and then kept.
 */
#include "fiscal/paf/blocox/ACBrBlocoX.h"

#include "fiscal/paf/blocox/ACBrBlocoXException.h"
#include "fiscal/paf/blocox/ACBrBlocoX_WebServices.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/TXMLDocument.h"
#include "platform/xml/TXMLSigner.h"

// Estoque and ReducoesZ receive this while later members are still null, so their constructors
// must not call back into the component.
TACBrBlocoX::TACBrBlocoX()
    : FConfiguracoes(std::make_unique<TConfiguracoesBlocoX>()), FEstoque(std::make_unique<TACBrBlocoX_Estoque>(this)),
      FReducoesZ(std::make_unique<TACBrBlocoX_ReducaoZ>(this)), FPafEcf(std::make_unique<TACBrBlocoX_PafEcf>()),
      FEstabelecimento(std::make_unique<TACBrBlocoX_Estabelecimento>()), FECF(std::make_unique<TACBrBlocoX_ECF>()) {}

TACBrBlocoX::~TACBrBlocoX() {
    // Freed in the order they were made; the settings last.
    FWebServices.reset();
    FEstoque.reset();
    FReducoesZ.reset();
    FPafEcf.reset();
    FEstabelecimento.reset();
    FECF.reset();
}

TEnderecosBlocoX& TACBrBlocoX::Enderecos() const {
    // Filled once even through a const component; later changes to the settings file are not
    // picked up by this object.
    if (!FEnderecos)
        FEnderecos = std::make_unique<TEnderecosBlocoX>(TEnderecosBlocoX::DoArquivoConfiguracao());
    return *FEnderecos;
}

TACBrBlocoX_WebServices& TACBrBlocoX::WebServices() {
    if (!FWebServices)
        FWebServices = std::make_unique<TACBrBlocoX_WebServices>(*this);
    return *FWebServices;
}

// Takes ownership and destroys the previous settings, so references obtained earlier from
// Configuracoes() must not be used afterwards.
void TACBrBlocoX::SetConfiguracoes(std::unique_ptr<TConfiguracoesBlocoX> pConfiguracoes) {
    if (!pConfiguracoes)
        throw EACBrBlocoXException("Configurações do ACBrBlocoX não informadas.");
    FConfiguracoes = std::move(pConfiguracoes);
}

std::string TACBrBlocoX::AssinarXML(const std::string& pXML, const std::string& pRaiz, bool pComDeclaracao) const {
    const TDFeCertificateSettings& cert = FConfiguracoes->Certificados;
    if (Trim(cert.ArquivoPFX).empty())
        throw EACBrBlocoXException("Certificado digital (arquivo PFX) não informado.");
    const TXMLSigner signer = TXMLSigner::FromPkcs12File(cert.ArquivoPFX, cert.Senha);
    TXMLDocument doc = TXMLDocument::Parse(pXML);
    // The root is compared by local name, so a namespace prefix does not matter. Both structure
    // checks come before signing, so a document of the wrong kind raises an exception and gives no
    // text.
    TXMLElement raiz = doc.DocumentElement();
    if (raiz.IsNull() || raiz.LocalName() != pRaiz)
        throw EACBrBlocoXException("Elemento raiz \"" + pRaiz + "\" não encontrado no XML a assinar.");
    if (raiz.FirstElement("Mensagem").IsNull())
        throw EACBrBlocoXException("Elemento \"Mensagem\" não encontrado no XML a assinar.");
    signer.SignDocument(doc);
    // The declaration directly followed by the root, as the writer puts them, and no line break at the end.
    std::string texto = doc.SaveToText(false);
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r'))
        texto.pop_back();
    return pComDeclaracao ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + texto : texto;
}
