#pragma once

#include "platform/crypto/CryptoError.h"
#include "platform/rtl/TDateTime.h"

#include <string>

// What a PKCS #12 file's certificate says of itself.
struct TPkcs12CertificateInfo {
    std::string SerialNumber; // upper-case hexadecimal, no separators
    std::string Subject;      // one line, RFC 2253
    TDateTime ValidFrom;      // UTC
    TDateTime ValidTo;        // UTC
};

// Reads the certificate of the file's key; EPkcs12ReadError for a file that is not PKCS #12 (or missing),
// EPkcs12OpenError for a wrong password or a file without a certificate. The password never reaches a message.
TPkcs12CertificateInfo ReadPkcs12CertificateInfo(const std::string& fileName, const std::string& password);

// Serial numbers compared as the certificate stores read them: case, blanks and colons ignored, and
// leading zeros too.
bool SameCertificateSerial(const std::string& a, const std::string& b);
