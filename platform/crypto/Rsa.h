#pragma once

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Digest.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Byte strings here are raw bytes held in std::string; big-endian for numbers.

typedef struct evp_pkey_st EVP_PKEY;

// PKCS #12 data that is no PKCS #12 structure, and one that the password does not open.
KORVEL_EXCEPTION_CLASS(EPkcs12ReadError, ECryptoError);
KORVEL_EXCEPTION_CLASS(EPkcs12OpenError, ECryptoError);

// An RSA key: a private key (which holds its public half) or a public key alone.
class TRsaKey {
public:
    TRsaKey();
    ~TRsaKey();
    TRsaKey(TRsaKey&& other) noexcept;
    TRsaKey& operator=(TRsaKey&& other) noexcept;
    TRsaKey(const TRsaKey&) = delete;
    TRsaKey& operator=(const TRsaKey&) = delete;

    // PEM texts: a private key (traditional RSA or PKCS #8, unencrypted) or a public key
    // ("PUBLIC KEY" or "RSA PUBLIC KEY"). Throw ECryptoError when the text is no such RSA key.
    static TRsaKey FromPrivatePem(std::string_view pem);
    static TRsaKey FromPublicPem(std::string_view pem);
    static TRsaKey FromModulusExponent(std::string_view modulus, std::string_view exponent);
    // The private key of a PKCS #12 file's bytes.
    static TRsaKey FromPkcs12(std::string_view der, const std::string& password);
    static TRsaKey Generate(int bits, unsigned long publicExponent);

    bool IsEmpty() const { return FKey == nullptr; }
    bool HasPrivate() const;
    // Size of the modulus, and so of a signature, in bytes.
    std::size_t Size() const;

    std::string PrivatePem() const; // traditional "RSA PRIVATE KEY", no pass phrase
    std::string PublicPem() const;  // "PUBLIC KEY"
    std::string Modulus() const;
    std::string Exponent() const;

    EVP_PKEY* Handle() const { return FKey; }

private:
    explicit TRsaKey(EVP_PKEY* key) : FKey(key) {}
    EVP_PKEY* FKey = nullptr;
};

// Upper-case hex of a big-endian number without leading zeros ("0" for zero).
std::string NumberToHex(std::string_view number);

// RSASSA-PKCS1-v1_5 over data fed in pieces, with the digest that OpenSSL knows by the name
// given ("MD5", "SHA256", ...); an unknown name throws EUnknownDigest.
class TRsaSigner {
public:
    explicit TRsaSigner(const TRsaKey& privateKey, const std::string& digestName = "MD5");
    ~TRsaSigner();
    TRsaSigner(const TRsaSigner&) = delete;
    TRsaSigner& operator=(const TRsaSigner&) = delete;
    void Update(const void* data, std::size_t size);
    std::string Sign();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

class TRsaVerifier {
public:
    explicit TRsaVerifier(const TRsaKey& publicKey, const std::string& digestName = "MD5");
    ~TRsaVerifier();
    TRsaVerifier(const TRsaVerifier&) = delete;
    TRsaVerifier& operator=(const TRsaVerifier&) = delete;
    void Update(const void* data, std::size_t size);
    // True when the signature belongs to the data; false for any mismatch.
    bool Verify(std::string_view signature);

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// Raw RSA public operation without padding: signature^e mod n, Size() bytes. Throws when the
// signature has the wrong size or is not below the modulus.
std::string RsaPublicDecryptRaw(const TRsaKey& publicKey, std::string_view signature);
