/*
 * Makes the session and key pair that the fuzz targets share, and checks and frees the result
 * blocks they receive. The first call of GuardelaSession applies the development settings and
 * writes the key files, so a target calls it before the code it tests; later inputs reuse the same
 * session.
 */
#include "signing/fuzz/GuardelaFuzz.h"

#include "signing/SigningSession.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/testsupport/FuzzChecks.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace korvel::fuzz {

namespace {

std::string Pem(EVP_PKEY* key, bool priv) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    const int ok = priv ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                        : PEM_write_bio_PUBKEY(bio.get(), key);
    Check(ok == 1, "could not write the test key");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // Copied here because the bytes belong to the BIO, which is freed on return.
    return std::string(data, static_cast<std::size_t>(size));
}

TGuardelaSession MakeSession() {
    korvel::test::UseDevelopmentSigningSettings();
    TGuardelaSession s;
    s.Id = 4711;
    s.Hash = HashConexao(s.Id, 0);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(1024), &EVP_PKEY_free);
    Check(key != nullptr, "could not make the test key");
    const TScratch& scratch = TScratch::Instance();
    // The key files are written once but the targets clear their work folder for every input, so
    // they need paths that outlast it.
    s.ChavePrivada = scratch.Kept("chvasn1.prv");
    s.ChavePublica = scratch.Kept("publica.pem");
    korvel::test::WritePrivateKeyFile(s.ChavePrivada, Pem(key.get(), true));
    korvel::test::WriteFile(s.ChavePublica, Pem(key.get(), false));
    return s;
}

} // namespace

const TGuardelaSession& GuardelaSession() {
    static const TGuardelaSession session = MakeSession();
    return session;
}

std::string Take(const char* routine, char* result) {
    Check(result != nullptr, std::string(routine) + " gave no result block");
    // Reads up to the first zero byte, so the comparison below also catches a zero inside the
    // text: a stored size of 3 for 'a', zero, 'b' meets a text of length 1.
    std::string text(result);
    std::uint32_t size = 0;
    std::memcpy(&size, result - sizeof size, sizeof size);
    Check(size == text.size(), std::string(routine) + " gave a block whose size is not its text's: " +
                                   std::to_string(size) + " for " + std::to_string(text.size()));
    DllStrFree(result);
    return text;
}

} // namespace korvel::fuzz
