/*
 * Computes digests through OpenSSL by algorithm name. DigestAlgorithm looks the name up in one
 * shared, mutex-guarded map and fetches it on a miss. TDigest borrows that pointer, owns its
 * context, and restarts the context in Final so that one object can digest several messages in
 * turn.
 */
#include "platform/crypto/Digest.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <map>
#include <mutex>

namespace {

// The digests fetched so far by name, freed when the program or the library that holds this code is unloaded.
class TFetchedDigests {
public:
    // OpenSSL set up first, so that its own clean-up at exit comes after this one.
    TFetchedDigests() { OPENSSL_init_crypto(0, nullptr); }
    ~TFetchedDigests() {
        for (auto& [name, md] : FDigests)
            EVP_MD_free(md);
    }
    TFetchedDigests(const TFetchedDigests&) = delete;
    TFetchedDigests& operator=(const TFetchedDigests&) = delete;

    const EVP_MD* Get(const std::string& name) {
        std::lock_guard<std::mutex> guard(FLock);
        auto it = FDigests.find(name);
        if (it != FDigests.end())
            return it->second;
        // The lock is still held during the fetch, so two threads asking for the same new name
        // cannot both fetch it and leak the copy that emplace would turn down.
        EVP_MD* md = EVP_MD_fetch(nullptr, name.c_str(), nullptr);
        if (md == nullptr) {
            // The queue is emptied so that this failure's text does not turn up in a later
            // ThrowOpenSslError. The failed name is not stored and is fetched again next time.
            ERR_clear_error();
            throw EUnknownDigest(name);
        }
        FDigests.emplace(name, md);
        return md;
    }

private:
    std::mutex FLock;
    std::map<std::string, EVP_MD*> FDigests;
};

} // namespace

const EVP_MD* DigestAlgorithm(const std::string& name) {
    static TFetchedDigests fetched;
    return fetched.Get(name);
}

struct TDigest::TState {
    EVP_MD_CTX* Ctx = nullptr;
    const EVP_MD* Md = nullptr;
    ~TState() { EVP_MD_CTX_free(Ctx); }
};

TDigest::TDigest(const std::string& name) : FState(std::make_unique<TState>()) {
    FState->Md = DigestAlgorithm(name);
    FState->Ctx = EVP_MD_CTX_new();
    if (FState->Ctx == nullptr || EVP_DigestInit_ex2(FState->Ctx, FState->Md, nullptr) != 1)
        ThrowOpenSslError("Erro ao iniciar o digest " + name);
}

TDigest::~TDigest() = default;

void TDigest::Update(const void* data, std::size_t size) {
    if (size != 0 && EVP_DigestUpdate(FState->Ctx, data, size) != 1)
        ThrowOpenSslError("Erro ao calcular o digest");
}

std::string TDigest::Final() {
    // Room for the longest digest OpenSSL can produce; the resize below cuts it to the real
    // length, 16 bytes for MD5.
    std::string out(static_cast<std::size_t>(EVP_MAX_MD_SIZE), '\0');
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(FState->Ctx, reinterpret_cast<unsigned char*>(out.data()), &len) != 1 ||
        EVP_DigestInit_ex2(FState->Ctx, FState->Md, nullptr) != 1)
        ThrowOpenSslError("Erro ao calcular o digest");
    out.resize(len);
    return out;
}
