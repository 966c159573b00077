#pragma once

#include <cstdint>

// Which revision of the tax engine runs: the current one, or the sales program's older one,
// which lacks the checks and rules added later (benefit codes, exempted-ICMS rate, transfer CST 50,
// the service, state-data and settings checks).
enum class TRevisaoImpostos : uint8_t { Atual, Vendalo };
