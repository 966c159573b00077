/*
 * Signs XML documents with the key and certificate of a PKCS #12 container, using xmlsec. The
 * factory functions load the container into a signer; SignDocument and SignElement then choose
 * where the signature goes and what it refers to, and both end in Sign. Sign attaches an empty
 * signature template to the tree, has xmlsec fill in the digest, the signature value and the
 * certificate, and takes the template out again if a step fails. The signer's own key is
 * duplicated for each signature, so it can be used repeatedly.
 */
#include "platform/xml/TXMLSigner.h"

#include "platform/rtl/StrUtils.h"
#include "platform/xml/TXMLVerifier.h"
#include "platform/xml/XmlLibrary.h"

#include <libxml/tree.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <fstream>
#include <sstream>

struct TXMLSigner::TImpl {
    xmlSecKeyPtr Key = nullptr;
    ~TImpl() {
        if (Key != nullptr)
            xmlSecKeyDestroy(Key);
    }
};

namespace {

// Masks the password in library text before it goes into an exception message. An empty password
// is skipped, as there is nothing to search for.
std::string WithoutSecret(std::string text, const std::string& secret) {
    if (!secret.empty())
        text = StringReplace(text, secret, "***", rfReplaceAll);
    return text;
}

// The template functions put line breaks between the elements; fiscal documents have none.
void RemoveBlankText(xmlNodePtr node) {
    xmlNodePtr c = node->children;
    while (c != nullptr) {
        // Taken before the node may be freed, as its next pointer is gone afterwards.
        xmlNodePtr next = c->next;
        if (c->type == XML_TEXT_NODE && xmlIsBlankNode(c)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (c->type == XML_ELEMENT_NODE) {
            RemoveBlankText(c);
        }
        c = next;
    }
}

// The certificate's Base64 comes with a line break around it; KeyInfo is outside the signed content.
void TrimCertificates(xmlNodePtr node) {
    for (xmlNodePtr c = node->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (xmlSecCheckNodeName(c, xmlSecNodeX509Certificate, xmlSecDSigNs)) {
            xmlChar* content = xmlNodeGetContent(c);
            std::string text = Trim(content != nullptr ? reinterpret_cast<const char*>(content) : "");
            xmlFree(content);
            TXMLElement(c).SetText(text);
        } else {
            TrimCertificates(c);
        }
    }
}

} // namespace

// The constructor, destructor and moves are defined here, where TImpl is complete. A signer that
// was moved from has a null FImpl and must not sign or be asked for its certificate.
TXMLSigner::TXMLSigner(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}
TXMLSigner::~TXMLSigner() = default;
TXMLSigner::TXMLSigner(TXMLSigner&&) noexcept = default;
TXMLSigner& TXMLSigner::operator=(TXMLSigner&&) noexcept = default;

TXMLSigner TXMLSigner::FromPkcs12File(const std::string& path, const std::string& password) {
    // Binary mode keeps the bytes unchanged; line-end translation on Windows would damage the
    // container.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EXMLError("Não foi possível abrir o certificado \"" + path + "\"");
    std::ostringstream buf;
    buf << in.rdbuf();
    return FromPkcs12(buf.str(), password);
}

TXMLSigner TXMLSigner::FromPkcs12(std::string_view bytes, const std::string& password) {
    EnsureXmlLibrary();
    // The result is discarded on purpose: it clears text left by earlier calls, so that a reason
    // reported below belongs to this load.
    TakeXmlSecError();
    xmlSecKeyPtr key = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(bytes.data()),
                                                    static_cast<xmlSecSize>(bytes.size()), xmlSecKeyDataFormatPkcs12,
                                                    password.c_str(), nullptr, nullptr);
    if (key == nullptr) {
        std::string reason = WithoutSecret(TakeXmlSecError(), password);
        throw EXMLError("Não foi possível abrir o certificado PKCS #12 (senha incorreta ou arquivo inválido)" +
                        (reason.empty() ? std::string() : ": " + reason));
    }
    auto impl = std::make_unique<TImpl>();
    // Ownership passes to impl before the certificate check, so the key is destroyed if that check
    // throws.
    impl->Key = key;
    if (xmlSecKeyGetData(key, xmlSecOpenSSLKeyDataX509Id) == nullptr)
        throw EXMLError("O arquivo PKCS #12 não traz o certificado da chave");
    return TXMLSigner(std::move(impl));
}

std::string TXMLSigner::CertificateDer() const {
    xmlSecKeyDataPtr data = xmlSecKeyGetData(FImpl->Key, xmlSecOpenSSLKeyDataX509Id);
    X509* cert = data != nullptr ? xmlSecOpenSSLKeyDataX509GetKeyCert(data) : nullptr;
    if (cert == nullptr)
        throw EXMLError("Certificado ausente");
    unsigned char* der = nullptr;
    // With a null pointer passed in, OpenSSL allocates the buffer itself, hence the OPENSSL_free
    // below. The certificate still belongs to the key data and is not freed here.
    int len = i2d_X509(cert, &der);
    if (len <= 0)
        throw EXMLError("Erro ao ler o certificado");
    std::string r(reinterpret_cast<const char*>(der), static_cast<size_t>(len));
    OPENSSL_free(der);
    return r;
}

// Looks at direct children only; signatures deeper in the tree stay. Answers the number removed, 0
// for a null parent.
int RemoveSignatures(TXMLElement parent) {
    if (parent.IsNull())
        return 0;
    int removed = 0;
    xmlNodePtr c = parent.Handle()->children;
    while (c != nullptr) {
        xmlNodePtr next = c->next;
        if (c->type == XML_ELEMENT_NODE && xmlSecCheckNodeName(c, xmlSecNodeSignature, xmlSecDSigNs)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
            ++removed;
        }
        c = next;
    }
    return removed;
}

void TXMLSigner::SignDocument(TXMLDocument& document) const {
    TXMLElement root = document.DocumentElement();
    if (root.IsNull())
        throw EXMLError("Documento XML sem elemento para assinar");
    // The empty URI refers to the whole document. The signature becomes a child of the root, and
    // the enveloped transform leaves it out of the digest.
    Sign(document, root, "");
}

// The signature goes into the parent, beside the signed element and not inside it. With
// RemoveExisting set, signing a second element under the same parent removes the signature made
// for the first.
void TXMLSigner::SignElement(TXMLDocument& document, TXMLElement element, const std::string& idAttribute) const {
    if (element.IsNull())
        throw EXMLError("Elemento XML inexistente");
    std::string id = element.Attribute(idAttribute);
    if (id.empty())
        throw EXMLError("O elemento \"" + element.Name() + "\" não tem o atributo \"" + idAttribute + "\"");
    TXMLElement parent = element.Parent();
    if (parent.IsNull())
        throw EXMLError("O elemento \"" + element.Name() + "\" não tem elemento pai para a assinatura");
    // The attribute must be registered as an ID before signing, or xmlsec cannot resolve the
    // reference. An id of "A1" becomes the URI "#A1".
    RegisterIdAttributes(document, idAttribute);
    Sign(document, parent, "#" + id);
}

void TXMLSigner::Sign(TXMLDocument& document, TXMLElement parent, const std::string& uri) const {
    document.CheckWritable();
    EnsureXmlLibrary();
    TakeXmlSecError();
    if (RemoveExisting)
        RemoveSignatures(parent);
    // Selects the signature method and the digest together: RsaSha256 gives RSA-SHA256 with
    // SHA-256, other values give RSA-SHA1 with SHA-1.
    bool sha256 = Algorithm == TXMLSignatureAlgorithm::RsaSha256;
    xmlDocPtr doc = document.Handle();
    xmlNodePtr sig = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId,
                                               sha256 ? xmlSecTransformRsaSha256Id : xmlSecTransformRsaSha1Id, nullptr);
    if (sig == nullptr)
        throw EXMLError("Erro ao montar a assinatura XML: " + TakeXmlSecError());
    // Attached before it is complete, because the enveloped transform and the reference are worked
    // out within the document tree. From here on errors must go through fail, which detaches and
    // frees the template and then throws.
    xmlAddChild(parent.Handle(), sig);
    auto fail = [&](const std::string& what) {
        std::string reason = TakeXmlSecError();
        xmlUnlinkNode(sig);
        xmlFreeNode(sig);
        throw EXMLError(what + (reason.empty() ? std::string() : ": " + reason));
    };
    xmlNodePtr ref = xmlSecTmplSignatureAddReference(sig, sha256 ? xmlSecTransformSha256Id : xmlSecTransformSha1Id,
                                                     nullptr, reinterpret_cast<const xmlChar*>(uri.c_str()), nullptr);
    // Transforms run in the order added: the signature is first taken out of the content, then the
    // rest is canonicalized into the bytes that are digested.
    if (ref == nullptr || xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId) == nullptr ||
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId) == nullptr)
        fail("Erro ao montar a assinatura XML");
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr);
    xmlNodePtr x509 = keyInfo != nullptr ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    // Adds an empty certificate element, which xmlsec fills from the key's data while signing.
    if (x509 == nullptr || xmlSecTmplX509DataAddCertificate(x509) == nullptr)
        fail("Erro ao montar a assinatura XML");

    // Has to precede signing: SignedInfo is itself signed, whitespace included, so removing line
    // breaks from it later would invalidate the signature value.
    RemoveBlankText(sig);

    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    if (ctx == nullptr)
        fail("Erro de memória ao assinar o XML");
    // The context destroys its signKey along with itself, so it gets a duplicate; passing the
    // signer's key would leave FImpl with a freed one. A failed duplicate counts as a signing
    // error.
    ctx->signKey = xmlSecKeyDuplicate(FImpl->Key);
    int rc = ctx->signKey != nullptr ? xmlSecDSigCtxSign(ctx, sig) : -1;
    // Destroyed before the result is tested, since fail throws and would skip it.
    xmlSecDSigCtxDestroy(ctx);
    if (rc < 0)
        fail("Erro ao assinar o XML");
    TrimCertificates(sig);
}
