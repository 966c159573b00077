/*
 * Builds an RSA key and a certificate signed with that same key in memory, packs both under the
 * password and writes the file. The certificate's fields are filled before signing, because the
 * signature covers them; a failure at one of the checked steps throws std::runtime_error.
 */
#include "platform/testsupport/TestPkcs12.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace korvel::test {

void WriteTestPkcs12(const std::string& fileName, const std::string& password, const std::string& serialHex,
                     const std::string& commonName, long fromDays, long toDays) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    BIGNUM* bn = nullptr;
    if (!key || !cert || BN_hex2bn(&bn, serialHex.c_str()) == 0)
        throw std::runtime_error("test PKCS #12: cannot start");
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // X.509 counts versions from zero, so 2 means version 3.
    X509_set_version(cert.get(), 2);
    // The offset is in seconds from now: fromDays of -10 gives -864000.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), toDays * 86400);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    // The name is copied, so the CN must be in it by now; issuer equal to subject makes the
    // certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("test PKCS #12: cannot sign");
    // The zeros choose OpenSSL's default encryption, iteration counts and key type.
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
        PKCS12_create(password.c_str(), commonName.c_str(), key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0),
        PKCS12_free);
    FILE* f = p12 ? std::fopen(fileName.c_str(), "wb") : nullptr;
    if (!f)
        throw std::runtime_error("test PKCS #12: cannot write " + fileName);
    const bool ok = i2d_PKCS12_fp(f, p12.get()) == 1;
    // Closed before the result is checked, so that the throw leaves no open file.
    std::fclose(f);
    if (!ok)
        throw std::runtime_error("test PKCS #12: cannot write " + fileName);
}

} // namespace korvel::test
