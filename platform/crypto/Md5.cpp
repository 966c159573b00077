/*
 * Computes MD5 through OpenSSL, either in one call over a buffer or piecewise through TMd5, with
 * both ways sharing one fetched algorithm object. Md5OfFile feeds a file block by block into a
 * TMd5, so memory use follows the block size and not the file size. The hex helpers pass a
 * finished digest on to BytesToHex.
 */
#include "platform/crypto/Md5.h"

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Hex.h"
#include "platform/rtl/InputFile.h"

#include <openssl/evp.h>

#include <vector>

namespace {

struct TMdDeleter {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};

// Fetched once, as a fetch per digest costs more than the digest of a short text, and freed when the
// program or the library that holds this code is unloaded.
const EVP_MD* Md5Algorithm() {
    // Initialisation of a local static is thread-safe. If the lambda throws, the static stays
    // uninitialised and the next call tries the fetch again.
    static const std::unique_ptr<EVP_MD, TMdDeleter> md = [] {
        EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
        if (fetched == nullptr)
            ThrowOpenSslError("MD5 indisponível");
        return std::unique_ptr<EVP_MD, TMdDeleter>(fetched);
    }();
    return md.get();
}

} // namespace

struct TMd5::TState {
    EVP_MD_CTX* Ctx = nullptr;
    ~TState() { EVP_MD_CTX_free(Ctx); }
};

TMd5::TMd5() : FState(std::make_unique<TState>()) {
    FState->Ctx = EVP_MD_CTX_new();
    if (FState->Ctx == nullptr)
        ThrowOpenSslError("MD5");
    Reset();
}

TMd5::~TMd5() = default;

void TMd5::Reset() {
    if (EVP_DigestInit_ex2(FState->Ctx, Md5Algorithm(), nullptr) != 1)
        ThrowOpenSslError("MD5");
}

void TMd5::Update(const void* data, std::size_t size) {
    if (size == 0)
        return;
    if (EVP_DigestUpdate(FState->Ctx, data, size) != 1)
        ThrowOpenSslError("MD5");
}

TMd5Digest TMd5::Final() {
    TMd5Digest digest{};
    unsigned int len = 0;
    // The length is compared with the array's 16 bytes, so a digest of another size is never
    // returned half filled.
    if (EVP_DigestFinal_ex(FState->Ctx, digest.data(), &len) != 1 || len != digest.size())
        ThrowOpenSslError("MD5");
    Reset();
    return digest;
}

TMd5Digest Md5Of(const void* data, std::size_t size) {
    TMd5Digest digest{};
    unsigned int len = 0;
    if (EVP_Digest(data, size, digest.data(), &len, Md5Algorithm(), nullptr) != 1 || len != digest.size())
        ThrowOpenSslError("MD5");
    return digest;
}

TMd5Digest Md5Of(std::string_view bytes) {
    return Md5Of(bytes.data(), bytes.size());
}

TMd5Digest Md5OfFile(const std::string& path, std::uint64_t limit, std::size_t blockSize) {
    try {
        TInputFile file(path, limit);
        // A block size of 0 becomes 1, since an empty buffer could not take in any data.
        std::vector<unsigned char> buffer(blockSize == 0 ? 1 : blockSize);
        TMd5 md5;
        // A read may return less than a full block; only the got bytes are digested, and a count
        // of 0 ends the loop.
        while (std::size_t got = file.Read(buffer.data(), buffer.size()))
            md5.Update(buffer.data(), got);
        return md5.Final();
    } catch (const EInputFileError& e) {
        // Rethrown as ECryptoError so that callers have a single exception type to catch for file
        // and digest failures.
        throw ECryptoError(e.Message());
    }
}

std::string Md5ToHex(const TMd5Digest& digest) {
    return BytesToHex(digest.data(), digest.size());
}

std::string Md5Hex(std::string_view bytes) {
    return Md5ToHex(Md5Of(bytes));
}
