// The signing of an exported file (copy to the destination and the EAD record appended) against its floor: the
// same copy made by the file system and the openssl command signing the MD5 of the file, side by side in one
// run on a 100 MB file. At the end the ratio is printed with its limit (1.3); on a busy machine use
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true (medians are compared).
#include "fiscal/interface/KVUAssinaturaEAD.h"
#include "platform/testsupport/RatioReporter.h"
#include "platform/testsupport/RunProgram.h"
#include "signing/tests/support/SigningTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace korvel::test;

TempFolder* gPasta = nullptr;

std::string Origem() {
    return gPasta->File("origem.txt");
}

// 100 MB of register lines, each ended by CR LF.
void CriaOrigem() {
    std::ofstream f(Origem(), std::ios::binary);
    const std::string linha = "R05000000000100000000012345678901234  PRODUTO DE TESTE DO ARQUIVO            \r\n";
    for (std::size_t total = 0; total < 100u * 1024 * 1024; total += linha.size())
        f << linha;
}

void CopiaEOpenssl(benchmark::State& state) {
    const std::string destino = gPasta->File("floor.txt");
    for (auto _ : state) {
        std::error_code ec;
        fs::copy_file(Origem(), destino, fs::copy_options::overwrite_existing, ec);
        const ProgramResult r = RunProgram(
            {"openssl", "dgst", "-md5", "-sign", gPasta->File("key.pem"), "-out", gPasta->File("floor.sig"), destino});
        if (ec || r.ExitCode != 0) {
            state.SkipWithError(r.Output.c_str());
            break;
        }
    }
}

void AssinaArquivo(benchmark::State& state) {
    const std::string destino = gPasta->File("assinado.txt");
    for (auto _ : state) {
        try {
            AssinaArquivoEAD(Origem(), gPasta->File("chave.prv"), destino);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

} // namespace

BENCHMARK(CopiaEOpenssl)->Unit(benchmark::kMillisecond);
BENCHMARK(AssinaArquivo)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    UseDevelopmentSigningSettings();
    auto pasta = std::make_unique<TempFolder>();
    gPasta = pasta.get();
    if (RunProgram({"openssl", "genrsa", "-traditional", "-out", gPasta->File("key.pem"), "1024"}).ExitCode != 0) {
        std::fprintf(stderr, "openssl genrsa failed\n");
        return 1;
    }
    WritePrivateKeyFile(gPasta->Path() / "chave.prv", ReadFile(gPasta->Path() / "key.pem"));
    CriaOrigem();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.Ratio("AssinaArquivo", "CopiaEOpenssl"); r >= 0)
        std::printf("%-20s %.3f x copy + openssl (limit 1.30) %s\n", "AssinaArquivo", r, r <= 1.3 ? "ok" : "OVER");
    benchmark::Shutdown();
    return 0;
}
