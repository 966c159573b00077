#pragma once

#include "platform/testsupport/LoopbackServer.h"

#include <atomic>
#include <string>

namespace xmltest {

// A loopback port that counts the connections made to it.
struct TWatchedPort {
    std::atomic<int> Connections{0};
    korvel::test::LoopbackServer Server{[this](korvel::test::LoopbackConnection&) { ++Connections; }};
    int Port() const { return Server.Port(); }
};

std::string DataPath(const std::string& name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

} // namespace xmltest
