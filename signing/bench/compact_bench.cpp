// Packing and extraction throughput of the compact container on a 4 MB text file, each beside its floor: the
// same bytes read, checksummed with zlib's CRC-32 and written (the signing benchmarks beside it hold the
// program's main and print the ratios).

#include "signing/TCompactFile.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Holds the text file that the benchmarks here read and everything they write. The stream is local
// to the constructor, so it is flushed and closed before a benchmark opens the file.
struct TBenchFolder {
    TBenchFolder() {
        std::string tmpl = (fs::temp_directory_path() / "compact_bench_XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so tmpl must be writable and Path is
        // taken from it only afterwards.
        if (mkdtemp(tmpl.data()) == nullptr)
            std::abort();
        Path = tmpl;
        std::ofstream out(Path / "lista.txt", std::ios::binary);
        // The end is judged by position after a whole line, so the file may pass 4 MiB by part of
        // a line. The two remainders come together again only after 9973 * 97 = 967381 lines, far
        // more than fit, so no line repeats: i = 27 gives "ITEM 27 ... UN 27,00" and i = 10000
        // gives "ITEM 27 ... UN 9,00".
        for (int i = 0; out.tellp() < 4 * 1024 * 1024; ++i)
            out << "ITEM " << i % 9973 << " PARAFUSO SEXTAVADO 10MM ZINCADO UN " << i % 97 << ",00\r\n";
    }
    ~TBenchFolder() { fs::remove_all(Path); }
    fs::path Path;
};

// Built at the first call, so the file is written only if a benchmark here runs; the folder is
// removed at normal program exit.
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
    // The rate counts source bytes, not container bytes, so that packing and its floor are
    // measured in the same unit.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(f.Path / "lista.txt")));
}
BENCHMARK(BM_CompacteFin)->Unit(benchmark::kMillisecond);

void BM_Descompacte(benchmark::State& state) {
    auto& f = Folder();
    TCompactFile packer;
    packer.Senha = "0123456789";
    packer.Files.Add((f.Path / "lista.txt").string());
    // Packed here, outside the timing, so that this benchmark also works when a filter leaves
    // BM_CompacteFin out.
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

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the bytes are handed over
// before the caller's timing goes on.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t Crc(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The source read and checksummed, and as many bytes as its container holds written.
void BM_CompacteFloor(benchmark::State& state) {
    auto& f = Folder();
    TCompactFile packer;
    packer.Senha = "0123456789";
    packer.Files.Add((f.Path / "lista.txt").string());
    packer.CompacteFin((f.Path / "lista.cpt").string());
    const auto tamanho = static_cast<std::size_t>(fs::file_size(f.Path / "lista.cpt"));
    for (auto _ : state) {
        std::string bytes = ReadAll(f.Path / "lista.txt");
        benchmark::DoNotOptimize(Crc(bytes));
        // The smaller size is taken because resize would otherwise pad the source with zero bytes
        // when the container is the larger of the two.
        bytes.resize(std::min(tamanho, bytes.size()));
        WriteAll(f.Path / "lista.raw", bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(f.Path / "lista.txt")));
}
BENCHMARK(BM_CompacteFloor)->Unit(benchmark::kMillisecond);

// The container read, and the original bytes (standing for the decoded entry) checksummed and written.
void BM_DescompacteFloor(benchmark::State& state) {
    auto& f = Folder();
    TCompactFile packer;
    packer.Senha = "0123456789";
    packer.Files.Add((f.Path / "lista.txt").string());
    packer.CompacteFin((f.Path / "lista.cpt").string());
    // Read before the loop, so that the container is the only file read in the timed part.
    const std::string original = ReadAll(f.Path / "lista.txt");
    fs::create_directories(f.Path / "saida");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAll(f.Path / "lista.cpt").size());
        benchmark::DoNotOptimize(Crc(original));
        WriteAll(f.Path / "saida" / "lista.raw", original);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(original.size()));
}
BENCHMARK(BM_DescompacteFloor)->Unit(benchmark::kMillisecond);

} // namespace
