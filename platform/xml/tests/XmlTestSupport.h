#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace xmltest {

// A TCP port on 127.0.0.1 that counts the connections made to it (each is closed at once).
class TLoopbackListener {
public:
    TLoopbackListener();
    ~TLoopbackListener();
    int Port() const { return FPort; }
    int Connections() const { return FConnections.load(); }

private:
    int FSocket = -1;
    int FPort = 0;
    std::atomic<int> FConnections{0};
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

std::string DataPath(const std::string& name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

} // namespace xmltest
