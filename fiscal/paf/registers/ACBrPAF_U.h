#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"

// Identification that opens the register file.
class TRegistroU1 : public TRegistroX1 {};
