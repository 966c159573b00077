#pragma once

#include <string>

// The DAV screen's trace line: written only while the workstation setting GravaLog is on.
void EscreveLogPedix(const std::string& pNome, const std::string& pPasso);
