#include "platform/crypto/LegacyProviders.h"

#include <openssl/err.h>
#include <openssl/provider.h>

namespace {

// Older PKCS #12 files use ciphers that OpenSSL 3 keeps in its legacy provider. Loaded on the
// first PKCS #12 read and unloaded when the program or library goes away.
class TLegacyProviders {
public:
    TLegacyProviders() {
        FLegacy = OSSL_PROVIDER_load(nullptr, "legacy");
        FDefault = OSSL_PROVIDER_load(nullptr, "default");
        ERR_clear_error();
    }
    ~TLegacyProviders() {
        if (FLegacy != nullptr)
            OSSL_PROVIDER_unload(FLegacy);
        if (FDefault != nullptr)
            OSSL_PROVIDER_unload(FDefault);
    }
    TLegacyProviders(const TLegacyProviders&) = delete;
    TLegacyProviders& operator=(const TLegacyProviders&) = delete;

private:
    OSSL_PROVIDER* FLegacy = nullptr;
    OSSL_PROVIDER* FDefault = nullptr;
};

} // namespace

void LoadLegacyProviderOnce() {
    static TLegacyProviders providers;
}
