#pragma once

#include "platform/testsupport/RunProgram.h"

#include <string>

namespace korvel::test {

// Runs "xmllint --noout <path>" without a shell; true when it accepts the file.
inline bool XmlLintAccepts(const std::string& path) {
    return RunProgram({"xmllint", "--noout", path}).ExitCode == 0;
}

} // namespace korvel::test
