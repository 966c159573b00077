/*
 * Hands out pseudo-random numbers from one process-wide Mersenne Twister, whose mutex is held for
 * each draw and each reseeding, so threads can share it.
 */
#include "platform/rtl/Random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace {

struct Generator {
    std::mutex lock;
    std::mt19937_64 engine{static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count())};
};

Generator& Shared() {
    // Built and clock-seeded on first use, so draws work without a prior Randomize().
    static Generator g;
    return g;
}

} // namespace

void Randomize() {
    auto& g = Shared();
    std::lock_guard<std::mutex> guard(g.lock);
    g.engine.seed(static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

int Random(int range) {
    if (range <= 0)
        return 0;
    auto& g = Shared();
    std::lock_guard<std::mutex> guard(g.lock);
    return std::uniform_int_distribution<int>(0, range - 1)(g.engine);
}

double Random() {
    auto& g = Shared();
    std::lock_guard<std::mutex> guard(g.lock);
    return std::uniform_real_distribution<double>(0.0, 1.0)(g.engine);
}

int RandomRange(int from, int to) {
    if (from > to)
        std::swap(from, to);
    // Equal bounds make this Random(0), which is 0, so from comes back.
    return from + Random(to - from);
}
