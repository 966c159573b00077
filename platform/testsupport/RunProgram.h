#pragma once

#include <string>
#include <vector>

namespace korvel::test {

struct ProgramResult {
    int ExitCode = -1;
    std::string Output; // standard output and standard error together
};

// Runs a program found on PATH with an argument vector (no shell), waits at most timeoutSeconds.
ProgramResult RunProgram(const std::vector<std::string>& argv, int timeoutSeconds = 120);

} // namespace korvel::test
