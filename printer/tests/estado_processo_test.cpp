#include "printer/CupomatEstado.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Threads that ask at once share one state, and after the unload step the next caller gets a new one.
TEST(EstadoProcesso, MadeOnceForConcurrentCallersAndAgainAfterRelease) {
    LiberaEstadoCupomat();
    ASSERT_EQ(EstadoCupomatExistente(), nullptr);
    std::vector<TEstadoCupomat*> vistos(8, nullptr);
    {
        std::vector<std::jthread> threads;
        for (auto& v : vistos)
            threads.emplace_back([&v] { v = &EstadoCupomat(); });
    }
    for (TEstadoCupomat* v : vistos)
        EXPECT_EQ(v, vistos.front());
    EXPECT_EQ(EstadoCupomatExistente(), vistos.front());
    LiberaEstadoCupomat();
    EXPECT_EQ(EstadoCupomatExistente(), nullptr);
    EXPECT_NE(&EstadoCupomat(), nullptr);
    LiberaEstadoCupomat();
}

} // namespace
