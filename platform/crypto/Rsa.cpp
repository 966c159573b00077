/*
 * Loads, generates and exports RSA keys, and signs or verifies with them through OpenSSL's EVP
 * interface. The factory functions parse or build an EVP_PKEY and hand it to a TRsaKey, which owns
 * it and passes it on when moved. TRsaSigner and TRsaVerifier are bound to a key and a digest when
 * built, take the message in pieces through Update, and end with Sign or Verify, using PKCS #1
 * v1.5 padding. RsaPublicDecryptRaw works without a digest and returns the recovered block with
 * its padding. Failures are thrown, whereas a signature that does not match is a plain false.
 */
#include "platform/crypto/Rsa.h"

#include "platform/crypto/LegacyProviders.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <vector>

namespace {

struct TBioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};
using TBio = std::unique_ptr<BIO, TBioDeleter>;

struct TBnDeleter {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
using TBn = std::unique_ptr<BIGNUM, TBnDeleter>;

struct TPkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using TPkeyCtx = std::unique_ptr<EVP_PKEY_CTX, TPkeyCtxDeleter>;

struct TMdCtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using TMdCtx = std::unique_ptr<EVP_MD_CTX, TMdCtxDeleter>;

// The BIO reads straight from the given bytes without copying them, so they must outlive it.
TBio MemoryBio(std::string_view bytes) {
    TBio bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    if (!bio)
        ThrowOpenSslError("Erro de memória");
    return bio;
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    // The pointer refers to the BIO's own buffer, so the text is copied out before the caller
    // frees the BIO.
    long len = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(len));
}

// Guards the factory functions before a TRsaKey takes the key over. A null key is reported with
// OpenSSL's queued text; a key of another type is freed here, as nobody else owns it yet.
void RequireRsa(EVP_PKEY* key, const char* what) {
    if (key == nullptr)
        ThrowOpenSslError(what);
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        throw ECryptoError(std::string(what) + ": a chave não é RSA");
    }
}

// Big-endian bytes without leading zeros: 65537 gives 01 00 01, and the number zero gives an empty
// string.
std::string BnBytes(const BIGNUM* bn) {
    std::string bytes(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

std::string KeyNumber(EVP_PKEY* key, const char* name) {
    BIGNUM* bn = nullptr;
    if (key == nullptr || EVP_PKEY_get_bn_param(key, name, &bn) != 1)
        ThrowOpenSslError("Erro ao ler chave RSA");
    // OpenSSL allocates the number because bn was null on entry, so it has to be freed here, even
    // if BnBytes throws.
    TBn owned(bn);
    return BnBytes(bn);
}

} // namespace

TRsaKey::TRsaKey() = default;

TRsaKey::~TRsaKey() {
    EVP_PKEY_free(FKey);
}

TRsaKey::TRsaKey(TRsaKey&& other) noexcept : FKey(other.FKey) {
    // The source is left empty, so its destructor frees nothing and the key keeps a single owner.
    other.FKey = nullptr;
}

TRsaKey& TRsaKey::operator=(TRsaKey&& other) noexcept {
    // Without this test, moving a key onto itself would free it and then go on using it.
    if (this != &other) {
        EVP_PKEY_free(FKey);
        FKey = other.FKey;
        other.FKey = nullptr;
    }
    return *this;
}

TRsaKey TRsaKey::FromPrivatePem(std::string_view pem) {
    TBio bio = MemoryBio(pem);
    // With no callback given, OpenSSL takes the last argument as the passphrase, so an encrypted
    // PEM does not cause a prompt on the terminal.
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>(""));
    RequireRsa(key, "Erro ao ler a chave privada");
    return TRsaKey(key);
}

TRsaKey TRsaKey::FromPublicPem(std::string_view pem) {
    // One decoder for both the SubjectPublicKeyInfo and the PKCS #1 forms.
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* dctx =
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    const auto* data = reinterpret_cast<const unsigned char*>(pem.data());
    std::size_t left = pem.size();
    if (dctx == nullptr || OSSL_DECODER_from_data(dctx, &data, &left) != 1) {
        // Key is reset to null after the free, so that RequireRsa reports the failure with
        // OpenSSL's queued text instead of touching freed memory.
        EVP_PKEY_free(key);
        key = nullptr;
    }
    // Freed before RequireRsa, which may throw, because no smart pointer owns the decoder.
    OSSL_DECODER_CTX_free(dctx);
    RequireRsa(key, "Erro ao ler a chave pública");
    return TRsaKey(key);
}

TRsaKey TRsaKey::FromModulusExponent(std::string_view modulus, std::string_view exponent) {
    // Both numbers are read as unsigned big-endian bytes, so a leading zero byte, as in the
    // OpenSSH form, makes no difference.
    TBn n(BN_bin2bn(reinterpret_cast<const unsigned char*>(modulus.data()), static_cast<int>(modulus.size()), nullptr));
    TBn e(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(exponent.data()), static_cast<int>(exponent.size()), nullptr));
    if (!n || !e || BN_is_zero(n.get()) || BN_is_zero(e.get()))
        throw ECryptoError("Módulo ou expoente inválido");
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    // The builder refers to n and e until OSSL_PARAM_BLD_to_param copies them into params, so both
    // must stay alive up to that call.
    if (bld == nullptr || OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e.get()) != 1 ||
        (params = OSSL_PARAM_BLD_to_param(bld)) == nullptr) {
        OSSL_PARAM_BLD_free(bld);
        ThrowOpenSslError("Erro ao montar a chave RSA");
    }
    OSSL_PARAM_BLD_free(bld);
    TPkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    bool ok = ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1 &&
              EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params) == 1;
    // Freed before ok is tested, so the throwing path does not leak it.
    OSSL_PARAM_free(params);
    if (!ok)
        ThrowOpenSslError("Erro ao montar a chave RSA");
    return TRsaKey(key);
}

// Fails in two stages: EPkcs12ReadError when the bytes do not decode as PKCS #12, and
// EPkcs12OpenError when the password does not fit or there is no private key.
TRsaKey TRsaKey::FromPkcs12(std::string_view der, const std::string& password) {
    LoadLegacyProviderOnce();
    TBio bio = MemoryBio(der);
    PKCS12* p12 = d2i_PKCS12_bio(bio.get(), nullptr);
    if (p12 == nullptr) {
        std::string detail = TakeOpenSslErrors();
        throw EPkcs12ReadError(detail.empty() ? "PKCS #12 inválido" : detail);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    int ok = PKCS12_parse(p12, password.c_str(), &key, &cert, &chain);
    PKCS12_free(p12);
    // The certificate and its chain are not needed for the key, so they are released on success
    // and failure alike.
    X509_free(cert);
    sk_X509_pop_free(chain, X509_free);
    if (ok != 1 || key == nullptr) {
        EVP_PKEY_free(key);
        std::string detail = TakeOpenSslErrors();
        throw EPkcs12OpenError(detail.empty() ? "PKCS #12 sem chave privada" : detail);
    }
    RequireRsa(key, "Erro ao ler PKCS #12");
    return TRsaKey(key);
}

TRsaKey TRsaKey::Generate(int bits, unsigned long publicExponent) {
    TPkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    TBn e(BN_new());
    EVP_PKEY* key = nullptr;
    // The conditions run left to right and stop at the first failure. The key is produced by the
    // last one, so there is nothing to free when this throws.
    if (!ctx || !e || BN_set_word(e.get(), publicExponent) != 1 || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) != 1 || EVP_PKEY_generate(ctx.get(), &key) != 1)
        ThrowOpenSslError("Erro ao gerar par de chaves RSA");
    return TRsaKey(key);
}

// Looks for the private exponent. Its absence is a normal answer for a public key, so the error
// queue is emptied, along with anything queued before the call.
bool TRsaKey::HasPrivate() const {
    BIGNUM* d = nullptr;
    if (FKey == nullptr || EVP_PKEY_get_bn_param(FKey, OSSL_PKEY_PARAM_RSA_D, &d) != 1) {
        ERR_clear_error();
        return false;
    }
    // The number is a copy of secret key material, so it is wiped as well as freed.
    BN_clear_free(d);
    return true;
}

// Length of the modulus in bytes, which is also the length of a signature: 256 for a 2048-bit key,
// and 0 for an empty object.
std::size_t TRsaKey::Size() const {
    return FKey == nullptr ? 0 : static_cast<std::size_t>(EVP_PKEY_get_size(FKey));
}

std::string TRsaKey::PrivatePem() const {
    TBio bio(BIO_new(BIO_s_mem()));
    // Writes the unencrypted PKCS #1 form, as no cipher is given. When HasPrivate is false it has
    // already emptied the error queue, so the exception carries just the context text.
    if (!bio || !HasPrivate() ||
        PEM_write_bio_PrivateKey_traditional(bio.get(), FKey, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        ThrowOpenSslError("Erro ao gravar a chave privada");
    return BioText(bio.get());
}

std::string TRsaKey::PublicPem() const {
    TBio bio(BIO_new(BIO_s_mem()));
    // Writes the SubjectPublicKeyInfo form, which FromPublicPem can read back.
    if (!bio || FKey == nullptr || PEM_write_bio_PUBKEY(bio.get(), FKey) != 1)
        ThrowOpenSslError("Erro ao gravar a chave pública");
    return BioText(bio.get());
}

std::string TRsaKey::Modulus() const {
    return KeyNumber(FKey, OSSL_PKEY_PARAM_RSA_N);
}

std::string TRsaKey::Exponent() const {
    return KeyNumber(FKey, OSSL_PKEY_PARAM_RSA_E);
}

std::string NumberToHex(std::string_view number) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : number) {
        // Leading zero bytes are skipped, and so is a zero first digit: the bytes 00 0A B0 give
        // "AB0". Empty or all-zero input gives "0".
        if (hex.empty() && byte == 0)
            continue;
        if (!hex.empty() || (byte >> 4) != 0)
            hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex.empty() ? "0" : hex;
}

struct TRsaSigner::TState {
    TMdCtx Ctx;
};

TRsaSigner::TRsaSigner(const TRsaKey& privateKey, const std::string& digestName) : FState(std::make_unique<TState>()) {
    // Looked up first, so an unknown digest name is reported as EUnknownDigest before the key is
    // examined.
    const EVP_MD* md = DigestAlgorithm(digestName);
    FState->Ctx.reset(EVP_MD_CTX_new());
    // Filled in by EVP_DigestSignInit and owned by the digest context, so it must not be freed
    // separately.
    EVP_PKEY_CTX* pctx = nullptr;
    if (!FState->Ctx || privateKey.IsEmpty() ||
        EVP_DigestSignInit(FState->Ctx.get(), &pctx, md, nullptr, privateKey.Handle()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
        ThrowOpenSslError("Erro ao preparar a assinatura RSA");
}

TRsaSigner::~TRsaSigner() = default;

void TRsaSigner::Update(const void* data, std::size_t size) {
    if (size != 0 && EVP_DigestSignUpdate(FState->Ctx.get(), data, size) != 1)
        ThrowOpenSslError("Erro ao calcular a assinatura RSA");
}

// Unlike TDigest::Final, this does not initialise the context again, so a new message takes a new
// signer.
std::string TRsaSigner::Sign() {
    std::size_t len = 0;
    // The call with a null buffer only asks for the largest possible signature size; the second
    // call signs and sets len to the real size.
    if (EVP_DigestSignFinal(FState->Ctx.get(), nullptr, &len) != 1)
        ThrowOpenSslError("Erro ao calcular a assinatura RSA");
    std::string signature(len, '\0');
    if (EVP_DigestSignFinal(FState->Ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &len) != 1)
        ThrowOpenSslError("Erro ao calcular a assinatura RSA");
    signature.resize(len);
    return signature;
}

struct TRsaVerifier::TState {
    TMdCtx Ctx;
};

TRsaVerifier::TRsaVerifier(const TRsaKey& publicKey, const std::string& digestName)
    : FState(std::make_unique<TState>()) {
    const EVP_MD* md = DigestAlgorithm(digestName);
    FState->Ctx.reset(EVP_MD_CTX_new());
    // Belongs to the digest context, as in the signer.
    EVP_PKEY_CTX* pctx = nullptr;
    if (!FState->Ctx || publicKey.IsEmpty() ||
        EVP_DigestVerifyInit(FState->Ctx.get(), &pctx, md, nullptr, publicKey.Handle()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1)
        ThrowOpenSslError("Erro ao preparar a verificação RSA");
}

TRsaVerifier::~TRsaVerifier() = default;

void TRsaVerifier::Update(const void* data, std::size_t size) {
    if (size != 0 && EVP_DigestVerifyUpdate(FState->Ctx.get(), data, size) != 1)
        ThrowOpenSslError("Erro ao verificar a assinatura RSA");
}

// OpenSSL returns 1 for a match, and 0 or a negative value for a mismatch or an error; those all
// become false. The queue is emptied so that a rejected signature does not add its text to a later
// exception.
bool TRsaVerifier::Verify(std::string_view signature) {
    int rc = EVP_DigestVerifyFinal(FState->Ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                   signature.size());
    ERR_clear_error();
    return rc == 1;
}

std::string RsaPublicDecryptRaw(const TRsaKey& publicKey, std::string_view signature) {
    // The raw RSA operation needs input exactly as long as the modulus, so a 2048-bit key takes
    // 256 bytes and nothing else.
    if (publicKey.IsEmpty() || signature.size() != publicKey.Size())
        throw ECryptoError("Tamanho de assinatura inválido");
    TPkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, publicKey.Handle(), nullptr));
    std::size_t len = publicKey.Size();
    std::string out(len, '\0');
    if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1 ||
        EVP_PKEY_verify_recover(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                                reinterpret_cast<const unsigned char*>(signature.data()), signature.size()) != 1)
        ThrowOpenSslError("Erro ao descriptografar a assinatura RSA");
    out.resize(len);
    return out;
}
