#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

// The counter RunPaired leaves on a repetition: its own side's time per call over the other side's, both timed in
// that one repetition, in turns.
inline constexpr const char* PairedCounter = "x_other";

// Console reporter that keeps each benchmark's time by function name, so that a run can be set against
// its floor measured in the same process. With repetitions the median wins over the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool median = r.aggregate_name == "median";
            if (!median && r.run_type != Run::RT_Iteration)
                continue;
            const std::string& name = r.run_name.function_name;
            (median ? medians_ : times_)[name] = r.GetAdjustedRealTime();
            if (auto c = r.counters.find(PairedCounter); c != r.counters.end() && c->second.value > 0)
                (median ? pairedMedians_ : paired_)[name] = c->second.value;
        }
    }

    // The adjusted real time of a benchmark in its display unit; 0 when it did not run.
    double Time(const std::string& name) const {
        if (auto m = medians_.find(name); m != medians_.end())
            return m->second;
        auto t = times_.find(name);
        return t == times_.end() ? 0 : t->second;
    }

    // Run time over floor time, or a negative value when either is missing. When both sides ran with RunPaired, each
    // against the other, it is the geometric mean of their medians of the ratios taken inside each repetition, which a
    // load that shifts between repetitions does not move.
    double Ratio(const std::string& run, const std::string& floor) const {
        if (const double p = Paired(run), q = Paired(floor); p > 0 && q > 0)
            return std::sqrt(p / q);
        return TimeRatio(run, floor);
    }

    // Time over time, for two benchmarks that were not run against each other.
    double TimeRatio(const std::string& a, const std::string& b) const {
        const double x = Time(a), y = Time(b);
        return x > 0 && y > 0 ? x / y : -1;
    }

private:
    double Paired(const std::string& name) const {
        if (auto m = pairedMedians_.find(name); m != pairedMedians_.end())
            return m->second;
        auto p = paired_.find(name);
        return p == paired_.end() ? 0 : p->second;
    }

    std::map<std::string, double> times_, medians_, paired_, pairedMedians_;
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

// One side of a paired ratio: its call, with a set-up before it and a check after it, both left out of its time.
struct PairedSide {
    std::function<void()> SetUp = [] {};
    std::function<bool()> Call;
    std::function<bool()> Check = [] { return true; };
};

// The loop of one side of a ratio that takes turns with the other side in blocks of about 20 ms (at least one call
// each), so that on a busy machine both sides meet the same load while each keeps its caches warm within its block.
// Only its own side's calls are timed into the iterations; the other side's calls are timed too, and the repetition
// leaves its own time per call over the other's as PairedCounter. Register it with UseManualTime(); each side returns
// false after SkipWithError.
inline void RunPaired(benchmark::State& state, const PairedSide& own, const PairedSide& other) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kBlock = std::chrono::milliseconds(20);
    Clock::duration ownTime{}, otherTime{}, block{};
    long ownCalls = 0, otherCalls = 0;
    bool turn = true;
    auto timed = [](const PairedSide& side, Clock::duration& total) {
        side.SetUp();
        const auto start = Clock::now();
        const bool ok = side.Call();
        const auto spent = Clock::now() - start;
        total += spent;
        return std::pair{ok && side.Check(), spent};
    };
    for (auto _ : state) {
        if (turn) {
            Clock::duration spent{};
            bool ok = true;
            do {
                const auto [done, time] = timed(other, otherTime);
                ok = done;
                spent += time;
                ++otherCalls;
            } while (ok && spent < kBlock);
            if (!ok)
                break;
            block = {};
        }
        const auto [ok, time] = timed(own, ownTime);
        state.SetIterationTime(std::chrono::duration<double>(time).count());
        ++ownCalls;
        block += time;
        turn = block >= kBlock;
        if (!ok)
            break;
    }
    if (otherTime.count() > 0 && ownTime.count() > 0)
        state.counters[PairedCounter] =
            (std::chrono::duration<double>(ownTime).count() / static_cast<double>(ownCalls)) /
            (std::chrono::duration<double>(otherTime).count() / static_cast<double>(otherCalls));
}

// RunPaired for two sides that are single calls.
template <class Measured, class Other> void RunPaired(benchmark::State& state, Measured measured, Other other) {
    RunPaired(state, PairedSide{.Call = measured}, PairedSide{.Call = other});
}

} // namespace korvel::test
