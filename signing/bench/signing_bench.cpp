// CalculaRegistroEAD over a 100 MB file and the row signature of AssinaTab (routine and library export), each
// against its floor in the same run; the packing benchmarks beside it are set against theirs here too.
// Floors: the RSA/MD5 signature of the same file through raw OpenSSL EVP calls; the two MD5 digests and the
// AES-128-ECB block of a row through raw OpenSSL EVP calls; for the container, the reading, CRC-32 (zlib) and
// writing of the same bytes (its byte prediction has no library counterpart). The ratios are printed at the end
// with their limits.

#include "signing/EAD.h"
#include "signing/RowSignature.h"
#include "signing/SigningKeys.h"
#include "signing/SigningSession.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/rtl/Encoding.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/SharedLibrary.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace korvel::test;

struct TEadFiles {
    TempFolder Dir;
    std::string Data;
    std::string KeyPem;
    std::string KeyFile;

    TEadFiles() {
        UseDevelopmentSigningSettings();
        KeyPem = Dir.File("key.pem");
        KeyFile = Dir.File("chvasn1.prv");
        Data = Dir.File("dados.txt");
        if (RunProgram({"openssl", "genrsa", "-out", KeyPem, "1024"}).ExitCode != 0)
            throw std::runtime_error("openssl genrsa failed");
        WritePrivateKeyFile(KeyFile, ReadFile(KeyPem));
        std::string line = "E21|0001|20240105|00000000012345|PRODUTO DE TESTE COM DESCRICAO LONGA|UN|000001000\r\n";
        std::string block;
        while (block.size() < (1u << 20))
            block += line;
        block.resize(1u << 20);
        std::string content;
        content.reserve(100u << 20);
        for (int i = 0; i < 100; ++i)
            content += block;
        WriteFile(Data, content);
    }
};

TEadFiles& EadFiles() {
    static TEadFiles files;
    return files;
}

const char kHex[] = "0123456789ABCDEF";

std::string Hex(const unsigned char* p, size_t n) {
    std::string h(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        h[2 * i] = kHex[p[i] >> 4];
        h[2 * i + 1] = kHex[p[i] & 0x0F];
    }
    return h;
}

void BM_CalculaRegistroEAD(benchmark::State& state) {
    TEadFiles& files = EadFiles();
    int id = 12345;
    std::string hash = HashConexao(id, 0);
    for (auto _ : state) {
        std::string record = CalculaRegistroEAD(id, hash, files.Data, files.KeyFile);
        if (record.size() != 259) {
            state.SkipWithError(record.c_str());
            break;
        }
    }
}
BENCHMARK(BM_CalculaRegistroEAD)->Unit(benchmark::kMillisecond)->Iterations(5);

// The key read from its PEM file, the file's bytes signed as MD5 with RSA PKCS #1 and the signature in hex.
void BM_EadFloor(benchmark::State& state) {
    TEadFiles& files = EadFiles();
    std::vector<unsigned char> buffer(32768);
    for (auto _ : state) {
        FILE* k = std::fopen(files.KeyPem.c_str(), "r");
        EVP_PKEY* key = k ? PEM_read_PrivateKey(k, nullptr, nullptr, nullptr) : nullptr;
        if (k)
            std::fclose(k);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        FILE* in = std::fopen(files.Data.c_str(), "rb");
        if (!key || !in || EVP_DigestSignInit(ctx, nullptr, EVP_md5(), nullptr, key) != 1) {
            state.SkipWithError("raw signature set-up failed");
            break;
        }
        for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
            EVP_DigestSignUpdate(ctx, buffer.data(), n);
        std::fclose(in);
        unsigned char sig[512];
        size_t len = sizeof sig;
        EVP_DigestSignFinal(ctx, sig, &len);
        benchmark::DoNotOptimize(Hex(sig, len));
        EVP_MD_CTX_free(ctx);
        EVP_PKEY_free(key);
    }
}
BENCHMARK(BM_EadFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

// The connection hash checked (MD5 of the session id and the internal key), the MD5 of the row text and its
// first hex block enciphered under the default key with a cipher context made once, as hex.
class TAssinaTabFloor {
public:
    explicit TAssinaTabFloor(int pId) : id_(pId), hash_(HashConexao(pId, 0)) {
        unsigned char aes[16];
        unsigned int len = 0;
        EVP_Digest(chave_.data(), chave_.size(), aes, &len, EVP_md5(), nullptr);
        EVP_EncryptInit_ex(cifra_, EVP_aes_128_ecb(), nullptr, aes, nullptr);
        EVP_CIPHER_CTX_set_padding(cifra_, 0);
    }
    ~TAssinaTabFloor() { EVP_CIPHER_CTX_free(cifra_); }
    TAssinaTabFloor(const TAssinaTabFloor&) = delete;
    TAssinaTabFloor& operator=(const TAssinaTabFloor&) = delete;

    bool UmaVez(benchmark::State& state) {
        unsigned char md[16];
        unsigned int len = 0;
        const std::string sessao = std::to_string(id_) + interna_;
        EVP_Digest(sessao.data(), sessao.size(), md, &len, EVP_md5(), nullptr);
        if (Hex(md, 16) != hash_) {
            state.SkipWithError("connection hash differs");
            return false;
        }
        EVP_Digest(texto_.data(), texto_.size(), md, &len, EVP_md5(), nullptr);
        const std::string digest = Hex(md, 16);
        unsigned char bloco[32];
        int n = 0;
        EVP_EncryptUpdate(cifra_, bloco, &n, reinterpret_cast<const unsigned char*>(digest.data()), 16);
        benchmark::DoNotOptimize(Hex(bloco, 16));
        return true;
    }

private:
    const int id_;
    const std::string hash_;
    const std::string interna_ = Utf8ToWin1252(ObtemChaveInterna(0));
    const std::string chave_ = Utf8ToWin1252(ChavePadrao());
    const std::string texto_ = "KV_ORC"
                               "0010000123|20240105|1|10,5000|JOAO DA SILVA"
                               "0";
    EVP_CIPHER_CTX* cifra_ = EVP_CIPHER_CTX_new();
};

// The row signature of AssinaTab, once.
bool AssinaTabUmaVez(const std::string& row, int id, const std::string& hash) {
    benchmark::DoNotOptimize(AssinaTab("KV_ORC", row, id, hash, "chvasn1.prv", 0));
    return true;
}

// The row signature with its floor run before every timed call, so that both meet the same load (manual time: the
// wall clock).
void BM_AssinaTab(benchmark::State& state) {
    UseDevelopmentSigningSettings();
    int id = 4711;
    std::string hash = HashConexao(id, 0);
    std::string row = "0010000123|20240105|1|10,5000|JOAO DA SILVA";
    TAssinaTabFloor cru(id);
    RunPaired(
        state, [&] { return AssinaTabUmaVez(row, id, hash); }, [&] { return cru.UmaVez(state); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssinaTab)->UseManualTime();

void BM_AssinaTabExport(benchmark::State& state) {
    UseDevelopmentSigningSettings();
    SharedLibrary lib("guardela");
    auto assinaTab = lib.Get<char*(const char*, const char*, int, const char*, const char*, int)>("AssinaTab");
    auto free = lib.Get<void(char*)>("DllStrFree");
    int id = 4711;
    std::string hash = HashConexao(id, 0);
    for (auto _ : state)
        free(assinaTab("KV_ORC", "0010000123|20240105|1|10,5000|JOAO DA SILVA", id, hash.c_str(), "chvasn1.prv", 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssinaTabExport);

void BM_AssinaTabFloor(benchmark::State& state) {
    UseDevelopmentSigningSettings();
    TAssinaTabFloor cru(4711);
    for (auto _ : state)
        if (!cru.UmaVez(state))
            break;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssinaTabFloor);

void Ratio(const korvel::test::RatioReporter& reporter, const char* name, const char* run, const char* floor,
           double limit) {
    if (const double r = reporter.Ratio(run, floor); r >= 0)
        std::printf("%s %.3f x floor (limit %.2f) %s\n", name, r, limit, r <= limit ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Ratio(reporter, "EAD record", "BM_CalculaRegistroEAD", "BM_EadFloor", 1.3);
    Ratio(reporter, "Row signature", "BM_AssinaTab", "BM_AssinaTabFloor", 1.5);
    Ratio(reporter, "Row signature export", "BM_AssinaTabExport", "BM_AssinaTabFloor", 2);
    Ratio(reporter, "Compact packing", "BM_CompacteFin", "BM_CompacteFloor", 1.5);
    Ratio(reporter, "Compact extraction", "BM_Descompacte", "BM_DescompacteFloor", 6);
    benchmark::Shutdown();
    return 0;
}
