#pragma once

#include <string>

// The DAV screen's trace line: written only while the workstation setting GravaLog is on.
void EscreveLogPedix(const std::string& pNome, const std::string& pPasso);

// While one lives, the trace lines take GravaLog as it was when the outermost one began: a recalculation reads
// the setting once, not at every line.
class TLogPedixLido {
public:
    TLogPedixLido();
    ~TLogPedixLido();
    TLogPedixLido(const TLogPedixLido&) = delete;
    TLogPedixLido& operator=(const TLogPedixLido&) = delete;
};
