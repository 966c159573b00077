#pragma once

#include "platform/xml/TXMLDocument.h"

#include <string>

struct TXMLVerifyResult {
    bool Valid = false;
    std::string Reason; // xmlsec1's reason when not valid
};

// Checks the first enveloped signature of a document. Only same-document references and the
// enveloped-signature and C14N transforms are accepted; nothing is ever fetched.
class TXMLVerifier {
public:
    // The certificate to check with (PEM); without one, the document's own X509Certificate.
    void UseCertificatePem(const std::string& pem) { FCertificatePem = pem; }
    void UseCertificateFile(const std::string& path);
    // Trust the certificate only when it chains to one of the certificates of this PEM file.
    void TrustCAFile(const std::string& path) { FCAFile = path; }

    TXMLVerifyResult Verify(const TXMLDocument& document, const std::string& idAttribute = "Id") const;

private:
    std::string FCertificatePem;
    std::string FCAFile;
};

// The ID attribute of every element registered, so that "#id" references resolve.
void RegisterIdAttributes(const TXMLDocument& document, const std::string& idAttribute);
