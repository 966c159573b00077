#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace korvel::test {

// benchmark::Initialize for a program that sets a run against its floor: the repetitions of all its benchmarks
// run interleaved in random order, so that on a busy machine the run and its floor meet the same load. A
// --benchmark_enable_random_interleaving given on the command line wins.
inline void InitializeRatioBenchmark(int& argc, char**& argv) {
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    static std::vector<char*> args;
    args.assign(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave.data());
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
}

// The loop of one side of a ratio that runs the other side, untimed, before each timed call of its own, so that on
// a busy machine both sides meet the same load call by call. Register it with UseManualTime(); each side returns
// false after SkipWithError.
template <class Measured, class Other> void RunPaired(benchmark::State& state, Measured measured, Other other) {
    for (auto _ : state) {
        if (!other())
            break;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = measured();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok)
            break;
    }
}

} // namespace korvel::test
