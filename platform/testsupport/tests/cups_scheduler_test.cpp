/*
 * Checks the queues and device URIs that the two schedulers report, and that a raw job printed to
 * BOBINA reaches a listener unchanged.
 */
#include "platform/testsupport/CupsTestScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace korvel::test;

TEST(CupsTestScheduler, QueuesOfBothSchedulers) {
    const auto& s = CupsSchedulers::Get();
    auto local = CupsQueues(s.Local);
    // The check must not depend on the order the queues are listed in.
    std::sort(local.begin(), local.end());
    EXPECT_EQ(local, (std::vector<std::string>{"ARQUIVO", "BOBINA"}));
    EXPECT_EQ(CupsQueues(s.Servidor), (std::vector<std::string>{"REMOTA"}));
    EXPECT_EQ(CupsDeviceUri(s.Local, "BOBINA"), "socket://127.0.0.1:" + std::to_string(s.Ouvinte));
    EXPECT_EQ(CupsDeviceUri(s.Local, "NENHUMA"), "");
}

TEST(CupsTestScheduler, ARawJobReachesTheListener) {
    const auto& s = CupsSchedulers::Get();
    // Listening starts before the job is sent.
    CupsJobListener ouvinte(s.Ouvinte);
    CupsPrintRaw(s.Local, "BOBINA", "linha 1\nlinha 2\n");
    EXPECT_EQ(ouvinte.Receive(), "linha 1\nlinha 2\n");
}
