#pragma once

#include <cstring>
#include <vector>

namespace korvel::test {

// The program's arguments with the repetitions of its benchmarks run in random order, unless the order was given:
// a floor and its run then share the machine's load as it comes and goes. Call before benchmark::Initialize.
class TInterleavedRuns {
public:
    TInterleavedRuns(int& argc, char**& argv) {
        args_.assign(argv, argv + argc);
        bool given = false;
        for (char* a : args_)
            given = given || std::strncmp(a, kFlag, std::strlen(kFlag)) == 0;
        if (!given)
            args_.push_back(const_cast<char*>(kOn));
        args_.push_back(nullptr);
        argc = static_cast<int>(args_.size()) - 1;
        argv = args_.data();
    }

private:
    static constexpr const char* kFlag = "--benchmark_enable_random_interleaving";
    static constexpr const char* kOn = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args_;
};

} // namespace korvel::test
