/*
 * Stops a process with SIGSTOP and forks a watchdog that sends SIGCONT if this process cannot. The
 * watchdog is forked first, so the target is not stopped without one.
 */
#include "platform/testsupport/StoppedProcess.h"

#include <csignal>
#include <ctime>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel::test {

StoppedProcess::StoppedProcess(pid_t pid, int limitSeconds) : pid_(pid) {
    const pid_t parent = ::getpid();
    watchdog_ = ::fork();
    if (watchdog_ < 0)
        throw std::runtime_error("fork failed for the watchdog of a stopped process");
    if (watchdog_ == 0) {
        // Only async-signal-safe calls here: the parent may have threads.
        const timespec step{0, 100'000'000};
        // Steps of 100 ms, so 60 seconds are 600 rounds; a changed parent id means the test
        // process has died.
        for (int i = 0; i < limitSeconds * 10 && ::getppid() == parent; ++i)
            ::nanosleep(&step, nullptr);
        ::kill(pid, SIGCONT);
        ::_exit(0);
    }
    if (::kill(pid_, SIGSTOP) != 0) {
        // The destructor does not run when the constructor throws, so the watchdog is ended here.
        Resume();
        throw std::runtime_error("could not stop process " + std::to_string(pid));
    }
}

StoppedProcess::~StoppedProcess() {
    Resume();
}

void StoppedProcess::Resume() noexcept {
    ::kill(pid_, SIGCONT);
    if (watchdog_ > 0) {
        ::kill(watchdog_, SIGKILL);
        ::waitpid(watchdog_, nullptr, 0);
        watchdog_ = -1;
    }
}

} // namespace korvel::test
