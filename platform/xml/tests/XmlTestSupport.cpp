#include "platform/xml/tests/XmlTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace xmltest {

TLoopbackListener::TLoopbackListener() {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(FSocket, 8) != 0)
        throw std::runtime_error("loopback listener");
    socklen_t len = sizeof addr;
    getsockname(FSocket, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
    FThread = std::thread([this] {
        while (!FStop.load()) {
            pollfd p{FSocket, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                int c = accept(FSocket, nullptr, nullptr);
                if (c >= 0) {
                    ++FConnections;
                    close(c);
                }
            }
        }
    });
}

TLoopbackListener::~TLoopbackListener() {
    FStop = true;
    FThread.join();
    close(FSocket);
}

std::string DataPath(const std::string& name) {
    return std::string(KORVEL_SOURCE_DIR) + "/platform/xml/tests/data/" + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace xmltest
