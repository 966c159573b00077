// CalculaRegistroEAD over a 100 MB file beside the openssl command on the same file, and the
// row signature rate of AssinaTab, through the C++ routine and through the library's export.

#include "signing/EAD.h"
#include "signing/RowSignature.h"
#include "signing/SigningSession.h"
#include "signing/tests/support/SigningTestSupport.h"

#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/SharedLibrary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>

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

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Both tools on the same file in each iteration; the counter "ratio" is ours over openssl's.
void BM_CalculaRegistroEAD_versus_openssl(benchmark::State& state) {
    TEadFiles& files = EadFiles();
    int id = 12345;
    std::string hash = HashConexao(id, 0);
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::string record = CalculaRegistroEAD(id, hash, files.Data, files.KeyFile);
        auto t1 = std::chrono::steady_clock::now();
        if (record.size() != 259) {
            state.SkipWithError(record.c_str());
            break;
        }
        auto r = RunProgram(
            {"openssl", "dgst", "-md5", "-sign", files.KeyPem, "-out", files.Dir.File("sig.bin"), files.Data});
        auto t2 = std::chrono::steady_clock::now();
        if (r.ExitCode != 0) {
            state.SkipWithError(r.Output.c_str());
            break;
        }
        ours += Seconds(t1 - t0);
        theirs += Seconds(t2 - t1);
    }
    state.counters["ead_s"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["openssl_s"] = benchmark::Counter(theirs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_CalculaRegistroEAD_versus_openssl)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AssinaTab(benchmark::State& state) {
    UseDevelopmentSigningSettings();
    int id = 4711;
    std::string hash = HashConexao(id, 0);
    std::string row = "0010000123|20240105|1|10,5000|JOAO DA SILVA";
    for (auto _ : state)
        benchmark::DoNotOptimize(AssinaTab("KV_ORC", row, id, hash, "chvasn1.prv", 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssinaTab);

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

} // namespace

BENCHMARK_MAIN();
