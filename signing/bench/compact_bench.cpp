// Packing and extraction throughput of the compact container on a 4 MB text file (the signing
// benchmarks beside it hold the program's main).

#include "signing/TCompactFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct TBenchFolder {
    TBenchFolder() {
        std::string tmpl = (fs::temp_directory_path() / "compact_bench_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr)
            std::abort();
        Path = tmpl;
        std::ofstream out(Path / "lista.txt", std::ios::binary);
        for (int i = 0; out.tellp() < 4 * 1024 * 1024; ++i)
            out << "ITEM " << i % 9973 << " PARAFUSO SEXTAVADO 10MM ZINCADO UN " << i % 97 << ",00\r\n";
    }
    ~TBenchFolder() { fs::remove_all(Path); }
    fs::path Path;
};

TBenchFolder& Folder() {
    static TBenchFolder folder;
    return folder;
}

void BM_CompacteFin(benchmark::State& state) {
    auto& f = Folder();
    TCompactFile packer;
    packer.Senha = "0123456789";
    packer.Files.Add((f.Path / "lista.txt").string());
    for (auto _ : state)
        packer.CompacteFin((f.Path / "lista.cpt").string());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(f.Path / "lista.txt")));
}
BENCHMARK(BM_CompacteFin)->Unit(benchmark::kMillisecond);

void BM_Descompacte(benchmark::State& state) {
    auto& f = Folder();
    TCompactFile packer;
    packer.Senha = "0123456789";
    packer.Files.Add((f.Path / "lista.txt").string());
    packer.CompacteFin((f.Path / "lista.cpt").string());
    fs::create_directories(f.Path / "saida");
    TCompactFile reader;
    reader.CriarAquivoTMP = false;
    for (auto _ : state)
        if (!reader.Descompacte((f.Path / "lista.cpt").string(), (f.Path / "saida").string()))
            state.SkipWithError("extraction failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(f.Path / "lista.txt")));
}
BENCHMARK(BM_Descompacte)->Unit(benchmark::kMillisecond);

} // namespace
