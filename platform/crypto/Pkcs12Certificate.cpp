/*
 * Opens a PKCS #12 file and reports the serial number, subject and validity dates of the
 * certificate that belongs to its key. ReadPkcs12CertificateInfo loads the bytes, decodes the
 * container and then unlocks it with the password, with a separate exception type for a failure
 * before and after the decoding. The small helpers turn OpenSSL's structures into strings and
 * dates.
 */
#include "platform/crypto/Pkcs12Certificate.h"

#include "platform/crypto/LegacyProviders.h"
#include "platform/crypto/Rsa.h"
#include "platform/rtl/Streams.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cctype>
#include <ctime>
#include <memory>

namespace {

// Makes a stateless unique_ptr deleter out of a free function given as a template argument.
template <class T, void (*F)(T*)> struct TFree {
    void operator()(T* p) const { F(p); }
};
using TBio = std::unique_ptr<BIO, TFree<BIO, BIO_free_all>>;
using TX509 = std::unique_ptr<X509, TFree<X509, X509_free>>;

// OPENSSL_free is a macro and has no address to pass to TFree, hence this function.
void FreeOpenSsl(char* p) {
    OPENSSL_free(p);
}
void FreeBn(BIGNUM* p) {
    BN_free(p);
}
using TOpenSslText = std::unique_ptr<char, TFree<char, FreeOpenSsl>>;
using TBn = std::unique_ptr<BIGNUM, TFree<BIGNUM, FreeBn>>;

TDateTime Data(const ASN1_TIME* pTempo) {
    std::tm tm{};
    if (ASN1_TIME_to_tm(pTempo, &tm) != 1)
        ThrowOpenSslError("Data inválida no certificado");
    // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes
    // January 2024.
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
}

std::string Serie(const X509* pCert) {
    TBn bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(pCert), nullptr));
    if (!bn)
        ThrowOpenSslError("Número de série inválido no certificado");
    TOpenSslText hex(BN_bn2hex(bn.get()));
    if (!hex)
        ThrowOpenSslError("Número de série inválido no certificado");
    return hex.get();
}

std::string Sujeito(const X509* pCert) {
    TBio bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), X509_get_subject_name(pCert), 0, XN_FLAG_RFC2253) < 0)
        ThrowOpenSslError("Erro ao ler o titular do certificado");
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &dados);
    // The memory belongs to the BIO and has no terminating zero, so the text is copied by length
    // before the BIO is freed.
    return std::string(dados, static_cast<size_t>(n));
}

// Zeros are dropped only while the result is still empty: "00:0a:1B" becomes "A1B", whereas "10"
// keeps its zero.
std::string SerieNormalizada(const std::string& pSerie) {
    std::string s;
    for (char c : pSerie)
        if (c != ' ' && c != ':' && !(s.empty() && c == '0'))
            s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TPkcs12CertificateInfo ReadPkcs12CertificateInfo(const std::string& fileName, const std::string& password) {
    LoadLegacyProviderOnce();
    std::string der;
    try {
        der = ReadFileBytes(fileName);
    } catch (const std::exception&) {
        throw EPkcs12ReadError("Arquivo do certificado não pôde ser lido: " + fileName);
    }
    TBio bio(BIO_new_mem_buf(der.data(), static_cast<int>(der.size())));
    PKCS12* p12 = bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr;
    if (p12 == nullptr) {
        // The queued OpenSSL text is discarded, as the message below replaces it and leftovers
        // would show up in a later error.
        TakeOpenSslErrors();
        throw EPkcs12ReadError("Arquivo não é um certificado PKCS #12: " + fileName);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    const int ok = PKCS12_parse(p12, password.c_str(), &key, &cert, &chain);
    // The container, key and chain are released before the result is tested, so neither the throw
    // below nor a later one can leak them. The free functions accept null, which covers outputs
    // that were not filled in.
    PKCS12_free(p12);
    EVP_PKEY_free(key);
    sk_X509_pop_free(chain, X509_free);
    TX509 certificado(cert);
    if (ok != 1 || !certificado) {
        TakeOpenSslErrors();
        throw EPkcs12OpenError("Certificado não pôde ser aberto (senha incorreta?): " + fileName);
    }
    TPkcs12CertificateInfo info;
    info.SerialNumber = Serie(certificado.get());
    info.Subject = Sujeito(certificado.get());
    info.ValidFrom = Data(X509_get0_notBefore(certificado.get()));
    info.ValidTo = Data(X509_get0_notAfter(certificado.get()));
    return info;
}

bool SameCertificateSerial(const std::string& a, const std::string& b) {
    const std::string x = SerieNormalizada(a);
    // A serial that is empty after normalising, such as "" or "00", matches nothing, not even
    // itself.
    return !x.empty() && x == SerieNormalizada(b);
}
