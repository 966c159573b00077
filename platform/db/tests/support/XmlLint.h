#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace korvel::test {

// Runs "xmllint --noout <path>" without a shell; true when it accepts the file.
inline bool XmlLintAccepts(const std::string& path) {
    std::string prog = "xmllint", opt = "--noout", file = path;
    char* argv[] = {prog.data(), opt.data(), file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xmllint", nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace korvel::test
