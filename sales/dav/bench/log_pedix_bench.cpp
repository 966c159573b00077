// The DAV screen's trace against its floor, side by side in one run: 10 000 lines through the screen's
// writer with GravaLog on, against 10 000 POSIX open-append-close cycles writing the same bytes to a file of
// the same folder (limit 1.5). On a busy machine use --benchmark_repetitions=3
// --benchmark_enable_random_interleaving=true (medians are compared).
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/RatioReporter.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/foundation/KVULogPedix.h"
#include "sales/shell/ConfiguracaoEstacao.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kLinhas = 10000;
const TDateTime kAgora = EncodeDateTime(2026, 12, 14, 9, 5, 7, 0);

void LogFloor(benchmark::State& state) {
    const std::string linha =
        Utf8ToWin1252(FormatDateTime("dd/mm/yyyy hh:nn:ss", kAgora) + " - gd_ItemCellChanged: QTDITE 1\r\n");
    const std::string arquivo = PastaLogPedix() + "/piso.txt";
    for (auto _ : state) {
        for (int i = 0; i < kLinhas; ++i) {
            const int fd = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
            if (fd < 0 || ::write(fd, linha.data(), linha.size()) != static_cast<ssize_t>(linha.size()))
                state.SkipWithError("write failed");
            ::close(fd);
        }
        state.PauseTiming();
        std::filesystem::remove(arquivo);
        state.ResumeTiming();
    }
}

void LogRun(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kLinhas; ++i)
            EscreveLogPedix("gd_ItemCellChanged: QTDITE", "1");
        state.PauseTiming();
        std::filesystem::remove(ArquivoLogPedix(kAgora));
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(LogFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(LogRun)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string modelo = (std::filesystem::temp_directory_path() / "log_pedix_bench_XXXXXX").string();
    if (!mkdtemp(modelo.data()))
        return 1;
    setenv("TMPDIR", modelo.c_str(), 1);
    DefineConfig("Config", "GravaLog", true);
    DefineRelogioLogPedix([] { return kAgora; });
    EscreveLogPedix("Prepara", "1"); // the folder exists for both

    korvel::test::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double x = reporter.Ratio("LogRun", "LogFloor"); x > 0)
        std::printf("LogRun %.3f x LogFloor (limit 1.50) %s\n", x, x <= 1.5 ? "ok" : "OVER");
    std::filesystem::remove_all(modelo);
    benchmark::Shutdown();
    return 0;
}
