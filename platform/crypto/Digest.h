#pragma once

#include "platform/crypto/CryptoError.h"

#include <cstddef>
#include <memory>
#include <string>

typedef struct evp_md_st EVP_MD;

// A digest name that OpenSSL does not offer (its message is the name).
KORVEL_EXCEPTION_CLASS(EUnknownDigest, ECryptoError);

// OpenSSL's digest by name ("MD5", "sha256", ...), fetched once per name and kept until the program or the
// library that holds this code is unloaded.
const EVP_MD* DigestAlgorithm(const std::string& name);

// A digest by name over data fed in pieces; Final gives the raw bytes and resets.
class TDigest {
public:
    explicit TDigest(const std::string& name);
    ~TDigest();
    TDigest(const TDigest&) = delete;
    TDigest& operator=(const TDigest&) = delete;
    void Update(const void* data, std::size_t size);
    std::string Final();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
