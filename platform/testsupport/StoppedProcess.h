#pragma once

#include <sys/types.h>

namespace korvel::test {

// A process (a server's backend) stopped with SIGSTOP for as long as this lives: a server that takes the link and
// never answers. It is resumed at destruction and, should the test process die first or the limit pass, by a
// watchdog process, so that no server is ever left stopped.
class StoppedProcess {
public:
    StoppedProcess(pid_t pid, int limitSeconds = 60);
    ~StoppedProcess();
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

    void Resume() noexcept;

private:
    pid_t pid_;
    pid_t watchdog_ = -1;
};

} // namespace korvel::test
