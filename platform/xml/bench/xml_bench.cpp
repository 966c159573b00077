/*
 * Builds one large document in memory and, in each pass of a benchmark, times this layer and then
 * the bare library calls with its own clock readings. The two durations go into separate sums,
 * which Report turns into counters and compares with a limit. The time that the benchmark library
 * prints covers the whole loop body, set-up included, so the counters are the figures to read. The
 * key and certificate are also made in memory, so a run needs no files.
 */
#include "platform/xml/Canonical.h"
#include "platform/xml/TXMLDocument.h"
#include "platform/xml/TXMLSigner.h"

#include <benchmark/benchmark.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <chrono>
#include <memory>
#include <string>

// Signing and parsing against the bare library calls they are built on, side by side in one run:
// the counter "ratio" is ours over the floor; the limits are 1.5 for signing and 1.2 for parsing.

namespace {

// About 1 MB in 2 000 elements.
std::string BigDocument() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Estoque Versao=\"1.0\"><Mensagem><Produtos>";
    // Each product takes 495 bytes plus its index written twice, about 502 on average, and 2000 of
    // them make roughly 1 MB.
    std::string filler(440, 'x');
    for (int i = 0; i < 2000; ++i)
        text += "<Produto Id=\"p" + std::to_string(i) + "\"><Descricao>Item " + std::to_string(i) + " " + filler +
                "</Descricao></Produto>";
    text += "</Produtos></Mensagem></Estoque>";
    return text;
}

// Key is the same private key that Pkcs12 holds, so both sides of the signing benchmark do the
// same RSA work.
struct TKeyMaterial {
    EVP_PKEY* Key = nullptr;
    std::string Pkcs12;
};

// Made on the first call and shared afterwards. The signing benchmark makes that call before its
// loop, so generating the key is not measured.
TKeyMaterial& Material() {
    static TKeyMaterial m = [] {
        TKeyMaterial r;
        r.Key = EVP_RSA_gen(2048);
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        // Valid from now for 31,536,000 seconds, which is 365 days.
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
        X509_set_pubkey(cert, r.Key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("bench"), -1, -1,
                                   0);
        // Issuer and subject are the same name, so the certificate is self-signed. The signing
        // comes last because it covers the fields set before it.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, r.Key, EVP_sha256());
        PKCS12* p12 = PKCS12_create("bench", "bench", r.Key, cert, nullptr, 0, 0, 0, 0, 0);
        unsigned char* der = nullptr;
        // With a null pointer passed in, OpenSSL allocates the output buffer itself, hence the
        // OPENSSL_free once the bytes are copied.
        int len = i2d_PKCS12(p12, &der);
        r.Pkcs12.assign(reinterpret_cast<const char*>(der), static_cast<size_t>(len));
        OPENSSL_free(der);
        PKCS12_free(p12);
        X509_free(cert);
        return r;
    }();
    return m;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Takes sums over all passes. kAvgIterations divides them into seconds per pass, while the ratio
// uses the sums directly: 0.45 s over 0.25 s is 1.8, which fails a limit of 1.5. A floor of zero
// gives a ratio of 0 and so no failure.
void Report(benchmark::State& state, double ours, double floor, double limit) {
    state.counters["ours_s"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["floor_s"] = benchmark::Counter(floor, benchmark::Counter::kAvgIterations);
    double ratio = floor > 0 ? ours / floor : 0;
    state.counters["ratio"] = ratio;
    state.counters["limit"] = limit;
    if (ratio > limit)
        state.SkipWithError("ratio above its limit");
}

void BM_SignDocument_versus_c14n_and_digest_sign(benchmark::State& state) {
    const std::string text = BigDocument();
    TXMLSigner signer = TXMLSigner::FromPkcs12(Material().Pkcs12, "bench");
    double ours = 0, floor = 0;
    for (auto _ : state) {
        // Signing changes its document, so each pass parses new ones, before the clock starts.
        TXMLDocument a = TXMLDocument::Parse(text);
        xmlDocPtr b = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);

        auto t0 = std::chrono::steady_clock::now();
        signer.SignDocument(a);
        auto t1 = std::chrono::steady_clock::now();
        // The floor is one canonicalization of the whole document and one RSA-SHA1 signature over
        // the result, matching the signer's default algorithm.
        xmlChar* c14n = nullptr;
        int size = xmlC14NDocDumpMemory(b, nullptr, XML_C14N_1_0, nullptr, 0, &c14n);
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        size_t sigLen = 0;
        EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, Material().Key);
        // With no output buffer this call only returns the signature size, 256 bytes for a
        // 2048-bit key. The second call does the signing.
        EVP_DigestSign(md, nullptr, &sigLen, c14n, static_cast<size_t>(size));
        std::string sig(sigLen, '\0');
        EVP_DigestSign(md, reinterpret_cast<unsigned char*>(sig.data()), &sigLen, c14n, static_cast<size_t>(size));
        auto t2 = std::chrono::steady_clock::now();
        // Freed after the last clock reading, so that the clean-up does not count for the floor.
        EVP_MD_CTX_free(md);
        xmlFree(c14n);
        xmlFreeDoc(b);
        benchmark::DoNotOptimize(sig);
        ours += Seconds(t1 - t0);
        floor += Seconds(t2 - t1);
    }
    Report(state, ours, floor, 1.5);
}
BENCHMARK(BM_SignDocument_versus_c14n_and_digest_sign)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Parse_versus_xmlReadMemory(benchmark::State& state) {
    const std::string text = BigDocument();
    double ours = 0, floor = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            // The inner block destroys the document before the clock is read, so freeing counts
            // here just as xmlFreeDoc counts for the floor.
            TXMLDocument a = TXMLDocument::Parse(text);
            benchmark::DoNotOptimize(a.Handle());
        }
        auto t1 = std::chrono::steady_clock::now();
        xmlDocPtr b = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(b);
        xmlFreeDoc(b);
        auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        floor += Seconds(t2 - t1);
    }
    Report(state, ours, floor, 1.2);
}
BENCHMARK(BM_Parse_versus_xmlReadMemory)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
