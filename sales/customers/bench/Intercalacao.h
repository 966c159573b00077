#pragma once

#include <string_view>
#include <vector>

namespace korvel::test {

// The program's arguments with the repetitions of every benchmark taken in random turns, unless the caller chose
// otherwise: a run and its floor then meet the same load of a busy machine. The vector keeps argv's pointers and
// ends in a null one, which the count leaves out.
inline std::vector<char*> ArgumentosIntercalados(int argc, char** argv) {
    static char intercala[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> r(argv, argv + argc);
    bool escolhido = false;
    for (int i = 1; i < argc; ++i)
        escolhido = escolhido || std::string_view(argv[i]).starts_with("--benchmark_enable_random_interleaving");
    if (!escolhido)
        r.insert(r.begin() + (argc > 0 ? 1 : 0), intercala);
    r.push_back(nullptr);
    return r;
}

} // namespace korvel::test
