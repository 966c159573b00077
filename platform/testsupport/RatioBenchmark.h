#pragma once

#include <benchmark/benchmark.h>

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

} // namespace korvel::test
