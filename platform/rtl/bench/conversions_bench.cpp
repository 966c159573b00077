/*
 * Times four text conversions on fixed inputs with Google Benchmark, handing each result to
 * DoNotOptimize so that the compiler cannot drop the work being measured.
 */
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <benchmark/benchmark.h>

// Register lines of the fiscal files go through these once per field.

static void BM_Utf8ToWin1252(benchmark::State& state) {
    const std::string line = "E21|000123|Ação de teste com acentuação|0000001234,56|São Paulo|";
    for (auto _ : state)
        benchmark::DoNotOptimize(Utf8ToWin1252(line));
}
BENCHMARK(BM_Utf8ToWin1252);

static void BM_FormatFloatMask(benchmark::State& state) {
    double v = 1234567.891;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatFloat("#,##0.00", v));
}
BENCHMARK(BM_FormatFloatMask);

static void BM_FormatLine(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Format("%s|%.3d|%-10s|%.2f", "E21", 7, "texto", 12.345));
}
BENCHMARK(BM_FormatLine);

// The text is four characters but six bytes of UTF-8, so a width counted in characters calls for
// 16 zeros and one counted in bytes for 14.
static void BM_PadLeft(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PadLeft("ação", 20, U'0'));
}
BENCHMARK(BM_PadLeft);

BENCHMARK_MAIN();
