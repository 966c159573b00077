#pragma once

#include "platform/xml/TXMLDocument.h"

#include <memory>
#include <string>
#include <string_view>

enum class TXMLSignatureAlgorithm {
    RsaSha1,   // RSA-SHA1 signature, SHA-1 digests
    RsaSha256, // RSA-SHA256 signature, SHA-256 digests
};

// Enveloped XML signatures (transforms enveloped-signature and C14N 1.0, KeyInfo with the
// X509Certificate) with the key and certificate of a PKCS #12, held in memory only.
class TXMLSigner {
public:
    // A wrong password or a broken file raises EXMLError; its text never holds the password.
    static TXMLSigner FromPkcs12File(const std::string& path, const std::string& password);
    static TXMLSigner FromPkcs12(std::string_view bytes, const std::string& password);
    ~TXMLSigner();
    TXMLSigner(TXMLSigner&&) noexcept;
    TXMLSigner& operator=(TXMLSigner&&) noexcept;

    TXMLSignatureAlgorithm Algorithm = TXMLSignatureAlgorithm::RsaSha1;
    // Removes the Signature elements already where the new one goes before signing.
    bool RemoveExisting = true;

    // Reference URI="": the whole document; the Signature becomes the root element's last child.
    void SignDocument(TXMLDocument& document) const;
    // Reference URI="#id" of the element's Id attribute (registered as an ID); the Signature
    // becomes the last child of the element's parent.
    void SignElement(TXMLDocument& document, TXMLElement element, const std::string& idAttribute = "Id") const;

    // The certificate (DER) that goes into KeyInfo.
    std::string CertificateDer() const;

private:
    struct TImpl;
    explicit TXMLSigner(std::unique_ptr<TImpl> impl);
    void Sign(TXMLDocument& document, TXMLElement parent, const std::string& uri) const;
    std::unique_ptr<TImpl> FImpl;
};

// Removes every ds:Signature child of the element; returns how many.
int RemoveSignatures(TXMLElement parent);
