#pragma once

#include "printer/CupomatEstado.h"

#include <string>

// Trace kinds of GravaLogDebug.
inline constexpr const char* KindDebug = " DEBUG ";

// Appends one line for the record to Cupomat.LOG in today's log folder; never raises.
void GravaLogECF(const TRetornoImpressora& pRetorno);
// A trace line from a record of its own (code 0); the last-error record is not touched.
void GravaLogDebug(const std::string& pMensagem, const std::string& pTipo, const std::string& pLocal);
