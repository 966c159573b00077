/*
 * Checks the first XML signature found in a parsed document with xmlsec1. Verify locates the
 * signature node, registers the Id attributes so that "#id" references resolve, picks the source
 * of the key from FCertificatePem and FCAFile, narrows the allowed transforms and then runs the
 * check. A signature that does not pass comes back as a TXMLVerifyResult with its reason, while a
 * failure to prepare the library objects raises EXMLError. The reasons draw on error text that
 * xmlsec1 leaves on the calling thread, so that text is emptied before the work starts and again
 * after a success.
 */
#include "platform/xml/TXMLVerifier.h"

#include "platform/xml/XmlLibrary.h"

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <fstream>
#include <sstream>

namespace {

// The loop walks the siblings and the recursion only goes down to children, so the call depth
// follows the nesting of the elements and not their number.
void RegisterIds(xmlDocPtr doc, xmlNodePtr node, const xmlChar* name) {
    for (xmlNodePtr n = node; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        // xmlHasProp matches the local name in whatever namespace, so the ns test is what passes
        // over a prefixed attribute such as wsu:Id.
        if (xmlAttrPtr attr = xmlHasProp(n, name); attr != nullptr && attr->ns == nullptr) {
            xmlChar* value = xmlNodeListGetString(doc, attr->children, 1);
            if (value != nullptr) {
                // The first element with a given value keeps it. This also lets the function run
                // again on the same document without adding anything.
                xmlAttrPtr existing = xmlGetID(doc, value);
                if (existing == nullptr)
                    xmlAddID(nullptr, doc, value, attr);
                // xmlNodeListGetString returned an allocated copy, which the caller has to free.
                xmlFree(value);
            }
        }
        RegisterIds(doc, n->children, name);
    }
}

// Taking the xmlsec1 text also empties it, so each message is reported once, after the fixed
// reason and a colon.
TXMLVerifyResult Refused(std::string reason) {
    std::string detail = TakeXmlSecError();
    if (!detail.empty())
        reason += ": " + detail;
    return TXMLVerifyResult{false, reason};
}

// The given certificate chains to the CA file (OpenSSL's own chain check).
bool ChainsTo(const std::string& pem, const std::string& caFile, std::string& reason) {
    // The BIO reads straight from the bytes of pem without copying them. PEM_read_bio_X509 takes
    // the first certificate it finds and does not go on to later ones.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* cert = bio != nullptr ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (cert == nullptr) {
        reason = "certificado inválido";
        return false;
    }
    X509_STORE* store = X509_STORE_new();
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    bool ok = false;
    // The last argument of the init call, the list of extra certificates, is null. An intermediate
    // certificate between this one and its root must therefore be in the CA file itself.
    if (store != nullptr && ctx != nullptr && X509_STORE_load_file(store, caFile.c_str()) == 1 &&
        X509_STORE_CTX_init(ctx, store, cert, nullptr) == 1) {
        ok = X509_verify_cert(ctx) == 1;
        if (!ok)
            reason = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx));
    } else {
        reason = "não foi possível ler as autoridades confiáveis \"" + caFile + "\"";
    }
    // These calls accept null, so one clean-up serves every outcome above. The context goes first
    // because it refers to the store and the certificate.
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    X509_free(cert);
    return ok;
}

} // namespace

// The reference is const, yet the libxml2 document behind it gains entries in its ID table. A
// document without a root element gives the walk nothing to do.
void RegisterIdAttributes(const TXMLDocument& document, const std::string& idAttribute) {
    EnsureXmlLibrary();
    xmlDocPtr doc = document.Handle();
    RegisterIds(doc, xmlDocGetRootElement(doc), reinterpret_cast<const xmlChar*>(idAttribute.c_str()));
}

// Only a file that cannot be opened raises here. Bytes that are not a PEM certificate are noticed
// later, when Verify loads the key.
void TXMLVerifier::UseCertificateFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EXMLError("Não foi possível abrir o certificado \"" + path + "\"");
    std::ostringstream buf;
    buf << in.rdbuf();
    FCertificatePem = buf.str();
}

TXMLVerifyResult TXMLVerifier::Verify(const TXMLDocument& document, const std::string& idAttribute) const {
    EnsureXmlLibrary();
    // Drops what an earlier operation on this thread left behind, which Refused would otherwise
    // append to the reason of this check.
    TakeXmlSecError();
    xmlDocPtr doc = document.Handle();
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr sig = root != nullptr ? xmlSecFindNode(root, xmlSecNodeSignature, xmlSecDSigNs) : nullptr;
    if (sig == nullptr)
        return TXMLVerifyResult{false, "assinatura ausente"};
    RegisterIdAttributes(document, idAttribute);

    xmlSecKeysMngrPtr mngr = xmlSecKeysMngrCreate();
    if (mngr == nullptr || xmlSecCryptoAppDefaultKeysMngrInit(mngr) < 0) {
        if (mngr != nullptr)
            xmlSecKeysMngrDestroy(mngr);
        throw EXMLError("Erro ao preparar a verificação da assinatura: " + TakeXmlSecError());
    }
    // Covers each return and throw from here on. The context is destroyed before the keys manager
    // it was created with, and takes its signKey with it.
    struct TGuard {
        xmlSecKeysMngrPtr Mngr;
        xmlSecDSigCtxPtr Ctx = nullptr;
        ~TGuard() {
            if (Ctx != nullptr)
                xmlSecDSigCtxDestroy(Ctx);
            xmlSecKeysMngrDestroy(Mngr);
        }
    } guard{mngr};

    bool trust = !FCAFile.empty();
    // The manager needs the CA file only when the key comes from the document's KeyInfo. With a
    // certificate set, signKey bypasses KeyInfo and ChainsTo does the chain check instead.
    if (trust && FCertificatePem.empty() &&
        xmlSecCryptoAppKeysMngrCertLoad(mngr, FCAFile.c_str(), xmlSecKeyDataFormatPem, xmlSecKeyDataTypeTrusted) < 0)
        return Refused("não foi possível ler as autoridades confiáveis \"" + FCAFile + "\"");

    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(mngr);
    if (ctx == nullptr)
        throw EXMLError("Erro de memória ao verificar a assinatura");
    guard.Ctx = ctx;

    // With a certificate set, the key comes from it, after the chain check if there is a CA file.
    // With only a CA file, xmlsec1 checks the KeyInfo certificate against it. With neither,
    // success says just that the content matches the key the document carries.
    if (!FCertificatePem.empty()) {
        if (trust) {
            std::string reason;
            if (!ChainsTo(FCertificatePem, FCAFile, reason))
                return TXMLVerifyResult{false, "certificado não confiável: " + reason};
        }
        ctx->signKey = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(FCertificatePem.data()),
                                                    static_cast<xmlSecSize>(FCertificatePem.size()),
                                                    xmlSecKeyDataFormatCertPem, nullptr, nullptr, nullptr);
        if (ctx->signKey == nullptr)
            return Refused("certificado inválido");
    } else if (!trust) {
        // The document's own certificate, taken as it is.
        ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    }

    // Same-document references only, and only the transforms these signatures use.
    ctx->enabledReferenceUris =
        static_cast<xmlSecTransformUriType>(xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument);
    ctx->keyInfoReadCtx.retrievalMethodCtx.enabledUris = xmlSecTransformUriTypeSameDocument;
    // While its list is empty xmlsec1 allows every transform; once one is enabled, only the listed
    // ones pass. The digest methods are here because xmlsec1 treats them as transforms too.
    const xmlSecTransformId referenceTransforms[] = {xmlSecTransformEnvelopedId,
                                                     xmlSecTransformInclC14NId,
                                                     xmlSecTransformInclC14NWithCommentsId,
                                                     xmlSecTransformInclC14N11Id,
                                                     xmlSecTransformInclC14N11WithCommentsId,
                                                     xmlSecTransformExclC14NId,
                                                     xmlSecTransformExclC14NWithCommentsId,
                                                     xmlSecTransformSha1Id,
                                                     xmlSecTransformSha256Id};
    // For SignedInfo: its canonicalization and the signature method. A new algorithm needs its
    // signature method here and its digest in the list above.
    const xmlSecTransformId signatureTransforms[] = {
        xmlSecTransformInclC14NId,   xmlSecTransformInclC14NWithCommentsId,
        xmlSecTransformInclC14N11Id, xmlSecTransformInclC14N11WithCommentsId,
        xmlSecTransformExclC14NId,   xmlSecTransformExclC14NWithCommentsId,
        xmlSecTransformRsaSha1Id,    xmlSecTransformRsaSha256Id};
    for (xmlSecTransformId id : referenceTransforms)
        if (xmlSecDSigCtxEnableReferenceTransform(ctx, id) < 0)
            throw EXMLError("Erro ao preparar a verificação da assinatura: " + TakeXmlSecError());
    for (xmlSecTransformId id : signatureTransforms)
        if (xmlSecDSigCtxEnableSignatureTransform(ctx, id) < 0)
            throw EXMLError("Erro ao preparar a verificação da assinatura: " + TakeXmlSecError());

    // A negative return means the processing broke off. Zero says only that it ran to its end, so
    // the status must still be read to learn whether the digests and the signature matched.
    if (xmlSecDSigCtxVerify(ctx, sig) < 0)
        return Refused("assinatura recusada");
    if (ctx->status != xmlSecDSigStatusSucceeded)
        return Refused("assinatura não confere");
    TakeXmlSecError();
    return TXMLVerifyResult{true, ""};
}
