#pragma once

#include <string>

namespace korvel::test {

// The places a test program writes to are its own. The program's main makes a folder for the process and, for
// every test, a fresh one below it: the test runs in its "work" subfolder, with TMPDIR, HOME and the XDG
// configuration, data, cache and runtime folders pointing into it, and everything goes when the test ends. So tests
// running at the same time, or one after another in one process, never meet in a working folder, a temporary name
// or a user's configuration.

// The process's folder (with a trailing delimiter): for what a test program keeps from one test to the next (test
// certificates, a server started once). Made on first use when the program has no test main (benchmarks).
const std::string& ProcessFolder();

// Makes the current test's places and enters them; LeaveTestPlaces removes them and returns to the process's folder.
void EnterTestPlaces();
void LeaveTestPlaces();

// The current test's folder (with a trailing delimiter), or the process's between tests.
const std::string& TestFolder();

} // namespace korvel::test
