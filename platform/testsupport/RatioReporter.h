#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace korvel::test {

// Console reporter that keeps each benchmark's time by function name, so that a run can be set against
// its floor measured in the same process. With repetitions the median wins over the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.aggregate_name == "median")
                medians_[r.run_name.function_name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }

    // The adjusted real time of a benchmark in its display unit; 0 when it did not run.
    double Time(const std::string& name) const {
        if (auto m = medians_.find(name); m != medians_.end())
            return m->second;
        auto t = times_.find(name);
        return t == times_.end() ? 0 : t->second;
    }

    // Run time over floor time, or a negative value when either is missing.
    double Ratio(const std::string& run, const std::string& floor) const {
        const double a = Time(run), b = Time(floor);
        return a > 0 && b > 0 ? a / b : -1;
    }

private:
    std::map<std::string, double> times_, medians_;
};

// Puts "--benchmark_enable_random_interleaving=true" ahead of the program's own arguments (a flag given there still
// wins): the repetitions of a floor and of its run then take turns, so that both meet the same load of a busy machine.
// Call before benchmark::Initialize and anything else that reads the arguments.
inline void InterleaveRepetitions(int& argc, char**& argv) {
    static char flag[] = "--benchmark_enable_random_interleaving=true";
    static std::vector<char*> args;
    args.assign(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), flag);
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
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
